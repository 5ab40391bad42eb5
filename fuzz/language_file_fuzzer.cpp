// Language files as a translator or an attacker may write them: the bytes are parsed as a
// language file (any encoding, DTDs, nesting, sizes), and when they parse, looked up the way
// the windows and messages do and checked the way "folivo-cli lang check" does. A file that is
// refused is a fine outcome; a crash, a sanitizer report, a hang or a huge allocation is a
// finding.
#include "lang/xlm_document.h"
#include "lang/xlm_template.h"

#include <cstddef>
#include <cstdint>

using namespace folivo::lang;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto document = TxlmDocument::Parse(bytes);
    if (!document)
        return 0;
    const TxlmElement& root = document->Root();
    if (const TxlmElement* section = root.Child(QStringLiteral("TfrmMain"))) {
        if (const TxlmElement* entry = section->Child(QStringLiteral("self")))
            (void)entry->Attribute(QStringLiteral("Caption"));
    }
    TxlmTemplate english;
    english.AddMessage(QStringLiteral("TAlbumManager"), QStringLiteral("LoadingPage"),
                       QStringLiteral("Loading page %d of %d"));
    const TxlmCheckResult result = CheckLanguage(english, *document);
    (void)result.Ok();
    (void)TxlmTemplate::FromDocument(*document).ToXml();
    return 0;
}
