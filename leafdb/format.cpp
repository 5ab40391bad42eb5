/*
 * Decides which field types a table may hold, how many bytes each takes in a row, and how text
 * fits into a fixed field. The text functions keep one layout: at most width - 1 bytes of text,
 * cut between UTF-8 characters, then zeros to the end.
 */
#include "leafdb/format.h"

#include <algorithm>
#include <cstring>

namespace folivo::leafdb {

// The types accepted here are those with a case in StoredWidth. A type added only here would get
// width 0.
bool IsSupportedFieldType(TFieldType type) {
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftBoolean:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftAutoInc:
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftFixedChar:
    case TFieldType::ftLargeint:
        return true;
    default:
        return false;
    }
}

int32_t StoredWidth(TFieldType type, int32_t size) {
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
        // One byte more than the declared size, for the closing zero: size 20 takes 21 bytes.
        return size + 1;
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
    case TFieldType::ftBoolean:
        return 2;
    case TFieldType::ftInteger:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftAutoInc:
        return 4;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftDateTime:
    case TFieldType::ftLargeint:
        return 8;
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
        return kBlobDescriptorSize;
    default:
        return 0;
    }
}

std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte dropped. For "aé" (61 C3 A9) and a limit of 2 it is A9, a
    // continuation byte, so end moves back to 1 and only "a" is kept.
    size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

void PutFixedText(uint8_t* field, size_t width, std::string_view text) {
    if (width == 0)
        return;
    // Text ends at its first zero byte. The check above matters because width - 1 would wrap round
    // for width 0.
    const std::string_view cut = CutUtf8(text.substr(0, text.find('\0')), width - 1);
    // The text may be the field's own (a field set from its view): moved, then padded.
    std::memmove(field, cut.data(), cut.size());
    std::fill(field + cut.size(), field + width, 0);
}

void PadFixedText(uint8_t* field, size_t width) {
    if (width == 0)
        return;
    // Clears leftovers behind the first zero. A field of 4 bytes holding "abcd" without a zero
    // loses its last character, so that one fits.
    const auto* end = std::find(field, field + width, 0);
    const std::string_view text(reinterpret_cast<const char*>(field),
                                static_cast<size_t>(end - field));
    const size_t kept = CutUtf8(text, width - 1).size();
    std::fill(field + kept, field + width, 0);
}

std::string GetFixedText(const uint8_t* field, size_t width) {
    // Without a zero in the field, the whole width is returned.
    const auto* end = std::find(field, field + width, 0);
    return std::string(reinterpret_cast<const char*>(field), static_cast<size_t>(end - field));
}

} // namespace folivo::leafdb
