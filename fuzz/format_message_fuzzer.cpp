// Message formatting with hostile format texts and arguments, as a translated text can bring
// them: the input's first part is the format, the rest a list of typed arguments (integers of
// every width, floating point, texts, characters, and types no placeholder takes). A format
// that does not fit its arguments is a fine outcome; a crash, a sanitizer report, a hang or a
// huge allocation is a finding, and so is a text that came out of nothing or one longer than
// any message may be (a placeholder repeated with a wide width: scripts/fuzz runs this target
// with a small memory limit too).
#include "lang/format_message.h"
#include "lang/xlm_system.h"

#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>

using namespace folivo::lang;

namespace {

QVariant Argument(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 11)) {
    case 0:
        return in.ConsumeIntegral<int>();
    case 1:
        return in.ConsumeIntegral<qlonglong>();
    case 2:
        return in.ConsumeIntegral<qulonglong>();
    case 3:
        return in.ConsumeIntegral<uint>();
    case 4:
        return QVariant::fromValue(in.ConsumeIntegral<short>());
    case 5:
        return in.ConsumeFloatingPoint<double>();
    case 6:
        return in.ConsumeBool() ? std::numeric_limits<double>::quiet_NaN()
                                : std::numeric_limits<double>::infinity();
    case 7:
        return QString::fromStdString(in.ConsumeRandomLengthString(64));
    case 8:
        return QByteArray::fromStdString(in.ConsumeRandomLengthString(64));
    case 9:
        return QChar(in.ConsumeIntegral<char16_t>());
    case 10:
        return in.ConsumeBool(); // a type no placeholder takes
    default:
        return QVariant();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0; // message texts are short
    FuzzedDataProvider in(data, size);
    const QString format = QString::fromStdString(in.ConsumeRandomLengthString(1024));
    QVariantList args;
    while (in.remaining_bytes() > 0 && args.size() < 16)
        args << Argument(in);

    const std::optional<QString> text = FormatText(format, args);
    if (text && text->size() > kMaxFormattedLength)
        std::abort();
    if (text && !format.contains(QLatin1Char('%')) && *text != format)
        std::abort(); // plain text must come out as it went in
    // The path every message takes: no language loaded, so the format is the default text;
    // one that does not fit comes back unformatted.
    const QString shown =
        XlmFormat(QStringLiteral("TFuzz"), QStringLiteral("Message"), format, args);
    if (shown != text.value_or(format))
        std::abort();
    return 0;
}
