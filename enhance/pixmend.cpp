// Pixmend, the photo-enhance library. Its window and image operations live here.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT const char* PixmendVersion() {
    return "0.1";
}
