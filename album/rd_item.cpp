#include "album/rd_item.h"

#include "album/album_manager.h"
#include "album/path_macro.h"
#include "album/property_text.h"
#include "album/rd_page.h"
#include "lang/xlm_system.h"

namespace folivo::album {

TRdItem::TRdItem(TRdPage* page) : Link(kNoLink), m_page(page) {}

bool TRdItem::GetExtendFunction1(QString&) const {
    return false;
}
void TRdItem::ExecuteExtendFunction1() {
    RaiseNotEnabled();
}
bool TRdItem::GetExtendFunction2(QString&) const {
    return false;
}
void TRdItem::ExecuteExtendFunction2() {
    RaiseNotEnabled();
}
bool TRdItem::GetExtendFunction3(QString&) const {
    return false;
}
void TRdItem::ExecuteExtendFunction3() {
    RaiseNotEnabled();
}

void TRdItem::RaiseNotEnabled() const {
    throw AlbumManagerException(folivo::lang::XlmMessage(
        QStringLiteral("TRdItem"), QStringLiteral("NotEnableExtendFunction"),
        QStringLiteral("Not enable extend function!")));
}

void TRdItem::SaveToText(QString& text) const {
    AppendTextProperty(text, QStringLiteral("CLASSNAME"), ClassName());
    AppendIntegerProperty(text, QStringLiteral("LEFT"), Left);
    AppendIntegerProperty(text, QStringLiteral("TOP"), Top);
    AppendIntegerProperty(text, QStringLiteral("WIDTH"), Width);
    AppendIntegerProperty(text, QStringLiteral("HEIGHT"), Height);
    AppendTextProperty(text, QStringLiteral("LINK"), Link);
}

void TRdItem::LoadFromText(const QStringList& lines) {
    Left = ReadIntegerProperty(lines, QStringLiteral("LEFT"));
    Top = ReadIntegerProperty(lines, QStringLiteral("TOP"));
    Width = ReadIntegerProperty(lines, QStringLiteral("WIDTH"));
    Height = ReadIntegerProperty(lines, QStringLiteral("HEIGHT"));
    Link = ReadTextProperty(lines, QStringLiteral("LINK"));
}

void TRdItem::Assign(const TRdItem& source) {
    Left = source.Left;
    Top = source.Top;
    Width = source.Width;
    Height = source.Height;
    Link = source.Link;
}

bool TRdItem::ShowProperties() {
    const bool confirmed = Edit();
    if (confirmed) {
        NotifyChanged();
    }
    return confirmed;
}

IAlbumDialogs* TRdItem::Dialogs() const {
    return m_page != nullptr ? m_page->Dialogs() : nullptr;
}

void TRdItem::NotifyChanged() {
    if (OnChange) {
        OnChange(this);
    }
    if (OnRefresh) {
        OnRefresh(this);
    }
}

} // namespace folivo::album
