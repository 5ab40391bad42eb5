/*
 * Moves an item's values between memory, property text and album file rows by walking the table
 * that Properties() returns, so a kind gains a stored value by extending its table. The Kind of an
 * entry selects the conversion, and its Get and Set do the access. The row primitives need
 * LoadFromTable or SaveToTable to have run first, since these record the rows and ids used until
 * ReleaseRows. Both loads end by clamping the geometry, and listeners hear of changes through
 * NotifyChanged.
 */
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
        XLM_MSG("TRdItem", "NotEnableExtendFunction", "Not enable extend function!")));
}

// An override must return a view of a table that outlives the call and is the same one each time,
// because the loops iterate over it and Assign compares its address.
TItemProperties TRdItem::Properties() const {
    return BaseItemProperties();
}

void TRdItem::SaveToText(QString& text) const {
    using enum TItemPropertyKind;
    AppendTextProperty(text, QStringLiteral("CLASSNAME"), ClassName());
    for (const TItemProperty& property : Properties()) {
        // Get must deliver the variant alternative that belongs to Kind, because std::get throws
        // std::bad_variant_access on a mismatch.
        const TItemPropertyValue value = property.Get(*this);
        switch (property.Kind) {
        case ipInteger:
        case ipByte:
            AppendIntegerProperty(text, property.Name, std::get<int>(value));
            break;
        case ipColor:
            AppendColorProperty(text, property.Name, std::get<int>(value));
            break;
        case ipFlag:
            AppendBooleanProperty(text, property.Name, std::get<bool>(value));
            break;
        case ipText:
        case ipPath: // no path macros in property text
            AppendTextProperty(text, property.Name, std::get<QString>(value));
            break;
        }
    }
}

// CLASSNAME is not read here, as it has already served to choose the class. Properties are set one
// at a time, so a throw leaves those earlier in the table changed.
void TRdItem::LoadFromText(const QStringList& lines) {
    using enum TItemPropertyKind;
    for (const TItemProperty& property : Properties()) {
        switch (property.Kind) {
        case ipInteger:
            property.Set(*this, ReadIntegerProperty(lines, property.Name));
            break;
        case ipByte:
            property.Set(*this, ReadIntegerProperty(lines, property.Name, 0, 255));
            break;
        case ipColor:
            property.Set(*this, ReadColorProperty(lines, property.Name));
            break;
        case ipFlag:
            property.Set(*this, ReadBooleanProperty(lines, property.Name));
            break;
        case ipText:
        case ipPath:
            property.Set(*this, ReadTextProperty(lines, property.Name));
            break;
        }
    }
    ClampGeometry();
}

void TRdItem::ClampGeometry() {
    // The limits are symmetric, so negative widths and heights pass as well.
    for (int* value : {&Left, &Top, &Width, &Height}) {
        *value = std::clamp(*value, -kMaxItemUnits, kMaxItemUnits);
    }
}

void TRdItem::Assign(const TRdItem& source) {
    const TItemProperties properties = Properties();
    // The same table means the same kind; any other item shares only the base properties.
    const bool sameKind = source.Properties().data() == properties.data();
    // The shorter count relies on every kind's table beginning with the base properties. Later
    // entries must not be used on a source of another kind, whose values their Get could not read.
    const std::size_t count = sameKind ? properties.size() : BaseItemProperties().size();
    for (const TItemProperty& property : properties.first(count)) {
        property.Set(*this, property.Get(source));
        if (property.NotifiesOnCopy) {
            // Fires inside the loop, so a handler sees the later properties of the table still at
            // their old values. It also fires when the copied value equals the old one.
            NotifyChanged();
        }
    }
}

namespace {
// A stored byte outside one byte is as wrong as one that is no number.
int CheckByte(const QString& name, int value) {
    // LoadFromText leaves this range check to ReadIntegerProperty. Row values arrive as plain
    // integers, so it is made here.
    if (value < 0 || value > 255) {
        throw RowFormatException("'" + QString::number(value).toStdString() +
                                 "' is not a valid value of " + name.toStdString());
    }
    return value;
}
} // namespace

void TRdItem::LoadFromTable(TItemRows& rows, int pageId, int itemId) {
    using enum TItemPropertyKind;
    // Recorded before the loop because each primitive addresses its row through Rows(), PageId and
    // ItemId.
    m_rows = &rows;
    PageId = pageId;
    ItemId = itemId;
    for (const TItemProperty& property : Properties()) {
        switch (property.Kind) {
        case ipInteger:
        case ipColor:
        case ipByte:
            if (int value = 0; ReadRowInteger(property.Name, value)) {
                property.Set(*this,
                             property.Kind == ipByte ? CheckByte(property.Name, value) : value);
            }
            break;
        case ipFlag:
            if (bool value = false; ReadRowBoolean(property.Name, value)) {
                property.Set(*this, value);
            }
            break;
        case ipText:
        case ipPath:
            if (QString value; ReadRowText(property.Name, value)) {
                // Expansion uses the folder of the rows being read, the counterpart of EncodePath
                // in SaveToTable. Both must work from the same kind of folder for a path to
                // survive the round trip.
                property.Set(*this, property.Kind == ipPath ? ExpandPath(value, rows.Folder())
                                                            : std::move(value));
            }
            break;
        }
    }
    ClampGeometry();
}

void TRdItem::SaveToTable(TItemRows& rows, int pageId, int itemId) {
    using enum TItemPropertyKind;
    m_rows = &rows;
    PageId = pageId;
    ItemId = itemId;
    WriteRowText(QStringLiteral("CLASSNAME"), ClassName());
    for (const TItemProperty& property : Properties()) {
        const TItemPropertyValue value = property.Get(*this);
        switch (property.Kind) {
        case ipInteger:
        case ipByte:
        case ipColor:
            WriteRowInteger(property.Name, std::get<int>(value));
            break;
        case ipFlag:
            WriteRowBoolean(property.Name, std::get<bool>(value));
            break;
        case ipText:
            WriteRowText(property.Name, std::get<QString>(value));
            break;
        case ipPath:
            WriteRowText(property.Name, EncodePath(std::get<QString>(value), rows.Folder()));
            break;
        }
    }
}

TItemRows& TRdItem::Rows() const {
    if (m_rows == nullptr) {
        // A logic_error rather than an album exception: getting here is a mistake in the calling
        // order, not a bad file.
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
    // There are three outcomes: no row leaves value alone, "TRUE" gives true, and other text gives
    // false without an error.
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
        // Edit fires no events itself, so a confirmed dialog is announced here and a cancelled one
        // stays silent.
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
