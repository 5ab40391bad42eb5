// Stand-ins for the photo-enhance library, built three ways for the loader's tests:
//   PIXMEND_TEST_GOOD      exports a class whose window "saves" the picture under a new name
//                          that tells what it was given
//   PIXMEND_TEST_NULL      exports the function but hands out no class
//   PIXMEND_TEST_OLD       hands out a class of an older interface version
//   (neither)              has no GetPMBaseFormClass export at all
#include "enhance/pixmend_api.h"

#include <QFileInfo>
#include <cstdlib>

#if defined(PIXMEND_TEST_GOOD)
namespace {

// Does not show itself: exec returns at once, as if the user saved and closed.
class TTestForm : public folivo::enhance::TPMBaseForm {
public:
    TTestForm(QWidget* owner, folivo::enhance::TUndoStorage undo)
        : TPMBaseForm(owner), m_undo(undo) {}
    bool SetSourceImage(const QString& fileName, const QImage& image) override {
        m_name = fileName;
        m_size = image.size();
        return !image.isNull();
    }
    int exec() override { return QDialog::Accepted; }
    bool GetSavedImage(QString& fileName) override {
        // The saved name tells the test what the window received.
        fileName = QStringLiteral("%1/retouched-%2x%3-%4-%5.jpg")
                       .arg(QFileInfo(m_name).absolutePath())
                       .arg(m_size.width())
                       .arg(m_size.height())
                       .arg(parentWidget() != nullptr ? "owned" : "free")
                       .arg(m_undo == folivo::enhance::TUndoStorage::usMemory ? "memory" : "files");
        return true;
    }

private:
    folivo::enhance::TUndoStorage m_undo;
    QString m_name;
    QSize m_size;
};

folivo::enhance::TPMBaseForm* Create(QWidget* owner, folivo::enhance::TUndoStorage undo) {
    return new TTestForm(owner, undo);
}

const folivo::enhance::TPMBaseFormClass kClass{folivo::enhance::kPixmendInterfaceVersion, &Create};

} // namespace

extern "C" Q_DECL_EXPORT const folivo::enhance::TPMBaseFormClass* GetPMBaseFormClass() {
    return &kClass;
}
#elif defined(PIXMEND_TEST_OLD)
namespace {
// A library of interface version 1, whose constructor had another shape: a host that
// called it as today's would crash, so the loader must stop at the version.
struct TOldClass {
    int InterfaceVersion;
    void (*Create)();
};
void Boom() {
    std::abort();
}
const TOldClass kOld{1, &Boom};
} // namespace

extern "C" Q_DECL_EXPORT const void* GetPMBaseFormClass() {
    return &kOld;
}
#elif defined(PIXMEND_TEST_NULL)
extern "C" Q_DECL_EXPORT const folivo::enhance::TPMBaseFormClass* GetPMBaseFormClass() {
    return nullptr;
}
#else
extern "C" Q_DECL_EXPORT int PixmendVersionOnly() {
    return 1;
}
#endif
