#include "editor/pixmend_loader.h"

#include "lang/xlm_object.h"
#include "resources/image_loader.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

namespace folivo::editor {

namespace {

// Holds the hourglass while it lives; restores the cursor on every way out.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { Restore(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
    void Restore() {
        if (m_active) {
            m_active = false;
            QApplication::restoreOverrideCursor();
        }
    }

private:
    bool m_active = true;
};

} // namespace

TPixmendLoader& TPixmendLoader::Instance() {
    static TPixmendLoader loader(QCoreApplication::applicationDirPath());
    return loader;
}

TPixmendLoader::TPixmendLoader(const QString& folder)
    : m_xlm(std::make_unique<lang::TxlmObject>(this, QStringLiteral("TPixmendLoader"))) {
    // QLibrary adds the platform's prefix and suffix: libPixmend.so here, Pixmend.dll on
    // Windows. A full path keeps the search to the program folder.
    m_library.setFileName(QDir(folder).absoluteFilePath(QStringLiteral("Pixmend")));
}

// The library is never unloaded: windows and code of it may still be referenced by Qt
// (styles, event filters) until the program ends.
TPixmendLoader::~TPixmendLoader() = default;

const enhance::TPMBaseFormClass* TPixmendLoader::FormClass() {
    if (!m_library.isLoaded() && !m_library.load())
        throw PixmendException(m_xlm->GetMessage(
            XLM_MSG("TPixmendLoader", "NotInstalled", "Pixmend not installed yet!")));
    if (m_export == nullptr) {
        m_export = reinterpret_cast<enhance::TGetPMBaseFormClass>(
            m_library.resolve(enhance::kGetPMBaseFormClassExport));
        if (m_export == nullptr)
            throw PixmendException(m_xlm->GetMessage(
                XLM_MSG("TPixmendLoader", "NotSupportMethod", "Pixmend not support this method!")));
    }
    const enhance::TPMBaseFormClass* formClass = m_export();
    if (formClass == nullptr)
        throw PixmendException(m_xlm->GetMessage(
            XLM_MSG("TPixmendLoader", "NotSupportClass", "Pixmend not support this class!")));
    // The version is the class reference's first member in every version; nothing else of
    // a library built for another interface is touched.
    if (formClass->InterfaceVersion != enhance::kPixmendInterfaceVersion)
        throw PixmendException(m_xlm->FormatMessage(
            XLM_MSG("TPixmendLoader", "WrongVersion",
                    "Pixmend is built for interface version %s, this editor needs version "
                    "%s. Install the Pixmend that came with the editor!"),
            {QString::number(formClass->InterfaceVersion),
             QString::number(enhance::kPixmendInterfaceVersion)}));
    if (formClass->Create == nullptr)
        throw PixmendException(m_xlm->GetMessage(
            XLM_MSG("TPixmendLoader", "NotSupportClass", "Pixmend not support this class!")));
    return formClass;
}

std::optional<QString> TPixmendLoader::Retouch(QWidget* owner, const QString& fileName,
                                               enhance::TUndoStorage undo) {
    const enhance::TPMBaseFormClass* formClass = FormClass();
    TWaitCursor cursor;
    QImage picture;
    resources::TImageLoader().LoadFromFile(fileName, picture);
    std::unique_ptr<enhance::TPMBaseForm> form(formClass->Create(owner, undo));
    if (form == nullptr)
        throw PixmendException(m_xlm->GetMessage(
            XLM_MSG("TPixmendLoader", "NotSupportClass", "Pixmend not support this class!")));
    form->setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    form->SetSourceImage(fileName, picture);
    // The window has its own cursor handling; the hourglass only covers the decode.
    cursor.Restore();
    form->exec();
    QString savedName = fileName;
    const bool saved = form->GetSavedImage(savedName);
    form.reset();
    if (!saved || savedName.isEmpty())
        return std::nullopt;
    return savedName;
}

} // namespace folivo::editor
