// The editor's side of the photo-enhance library: loads libPixmend from the program folder
// the first time it is needed, looks up its export once, and for each retouch builds the
// window, hands it the decoded picture, shows it modally and reads back the saved name.
// The library stays loaded until the program ends.
//
// Errors: PixmendException with "Pixmend not installed yet!" (the library does not load),
// "Pixmend not support this method!" (no export), "Pixmend not support this class!" (the
// export gives no class), or a message naming both versions when the library was built for
// another interface version (kPixmendInterfaceVersion); a picture that cannot be decoded
// raises the loader's error.
// Nothing is shown when an error is raised. User-interface thread only.
#pragma once

#include "enhance/pixmend_api.h"

#include <QLibrary>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace folivo::lang {
class TxlmObject;
}

namespace folivo::editor {

class PixmendException : public std::runtime_error {
public:
    explicit PixmendException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

class TPixmendLoader {
public:
    // The loader of the program folder, for the whole run.
    static TPixmendLoader& Instance();
    // A loader of the library in folder (ends with or without "/").
    explicit TPixmendLoader(const QString& folder);
    ~TPixmendLoader();
    TPixmendLoader(const TPixmendLoader&) = delete;
    TPixmendLoader& operator=(const TPixmendLoader&) = delete;

    // Retouches the picture in a window owned by owner (nullptr: no owner) that keeps its
    // undo list as undo says (usMemory for a picture of a protected album). The saved file's
    // name, or nothing when the user did not save.
    std::optional<QString> Retouch(QWidget* owner, const QString& fileName,
                                   enhance::TUndoStorage undo = enhance::TUndoStorage::usFiles);

private:
    const enhance::TPMBaseFormClass* FormClass();

    QLibrary m_library;
    enhance::TGetPMBaseFormClass m_export = nullptr;
    std::unique_ptr<lang::TxlmObject> m_xlm;
};

} // namespace folivo::editor
