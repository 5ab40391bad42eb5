// Clipboard item text turned into items, as a paste does: blocks of "NAME=Base64" lines
// between "<<*" and "*>>". A refused block is a fine outcome; a crash, a hang or a huge
// allocation is a finding, and so is an item that does not survive being written out and
// read back (copying it again must give the same text).
#include "album/album_manager.h"
#include "album/rd_item.h"
#include "album/rd_page.h"
#include "fuzz/fuzz_app.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace folivo;

namespace {

// Tokens as the paste splits them: at every run of characters with codes 1 to 32.
QStringList Tokens(const QString& text) {
    QStringList tokens;
    QString current;
    for (const QChar c : text) {
        if (c.unicode() >= 1 && c.unicode() <= 32) {
            if (!current.isEmpty()) {
                tokens << current;
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) {
        tokens << current;
    }
    return tokens;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    folivo::fuzz::EnsureApplication();
    static album::TAlbumManager manager;
    static bool ready = false;
    if (!ready) {
        manager.NewAlbum();
        ready = true;
    }
    album::TRdPage* page = manager.Pages(1);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines;
    bool inside = false;
    for (const QString& token : Tokens(text)) {
        if (token == QLatin1String("<<*")) {
            lines.clear();
            inside = true;
        } else if (token == QLatin1String("*>>")) {
            if (inside) {
                try {
                    album::TRdItem* item = page->AddItemFromText(lines);
                    QString first;
                    item->SaveToText(first);
                    album::TRdItem* copy = page->AddItemFromText(Tokens(first));
                    QString second;
                    copy->SaveToText(second);
                    if (first != second) {
                        std::abort(); // the copy is not what was copied
                    }
                } catch (const std::exception&) {
                }
            }
            lines.clear();
            inside = false;
        } else if (inside) {
            lines << token;
        }
    }
    while (page->ItemCount() > 0) {
        page->DeleteItem(page->Items(0));
    }
    return 0;
}
