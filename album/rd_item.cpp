#include "album/rd_item.h"

#include "album/album_file.h"
#include "album/album_manager.h"
#include "album/path_macro.h"
#include "album/property_text.h"
#include "album/rd_page.h"
#include "lang/xlm_system.h"

#include <algorithm>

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
    ClampGeometry();
}

void TRdItem::ClampGeometry() {
    for (int* value : {&Left, &Top, &Width, &Height}) {
        *value = std::clamp(*value, -kMaxItemUnits, kMaxItemUnits);
    }
}

void TRdItem::Assign(const TRdItem& source) {
    Left = source.Left;
    Top = source.Top;
    Width = source.Width;
    Height = source.Height;
    Link = source.Link;
}

void TRdItem::LoadFromTable(TItemRows& rows, int pageId, int itemId) {
    m_rows = &rows;
    PageId = pageId;
    ItemId = itemId;
    ReadRowInteger(QStringLiteral("LEFT"), Left);
    ReadRowInteger(QStringLiteral("TOP"), Top);
    ReadRowInteger(QStringLiteral("WIDTH"), Width);
    ReadRowInteger(QStringLiteral("HEIGHT"), Height);
    ReadRowText(QStringLiteral("LINK"), Link);
    ClampGeometry();
}

void TRdItem::SaveToTable(TItemRows& rows, int pageId, int itemId) {
    m_rows = &rows;
    PageId = pageId;
    ItemId = itemId;
    WriteRowText(QStringLiteral("CLASSNAME"), ClassName());
    WriteRowInteger(QStringLiteral("LEFT"), Left);
    WriteRowInteger(QStringLiteral("TOP"), Top);
    WriteRowInteger(QStringLiteral("WIDTH"), Width);
    WriteRowInteger(QStringLiteral("HEIGHT"), Height);
    WriteRowText(QStringLiteral("LINK"), Link);
}

TItemRows& TRdItem::Rows() const {
    if (m_rows == nullptr) {
        throw std::logic_error("item rows used outside LoadFromTable/SaveToTable");
    }
    return *m_rows;
}

bool TRdItem::ReadRowText(const QString& name, QString& value) {
    std::optional<QString> text = Rows().ReadText(PageId, ItemId, name);
    if (!text) {
        return false;
    }
    value = std::move(*text);
    return true;
}

bool TRdItem::ReadRowInteger(const QString& name, int& value) {
    const std::optional<int> number = Rows().ReadInteger(PageId, ItemId, name);
    if (!number) {
        return false;
    }
    value = *number;
    return true;
}

bool TRdItem::ReadRowBoolean(const QString& name, bool& value) {
    const std::optional<bool> isTrue = Rows().ReadEquals(PageId, ItemId, name, "TRUE");
    if (!isTrue) {
        return false;
    }
    value = *isTrue;
    return true;
}

void TRdItem::WriteRowText(const QString& name, const QString& value) {
    Rows().Write(PageId, ItemId, name, value);
}

void TRdItem::WriteRowInteger(const QString& name, int value) {
    Rows().WriteInteger(PageId, ItemId, name, value);
}

void TRdItem::WriteRowBoolean(const QString& name, bool value) {
    WriteRowText(name, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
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
