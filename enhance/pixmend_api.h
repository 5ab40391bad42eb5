// The boundary between the editor and the photo-enhance library (libPixmend.so beside the
// editor). The library exports one C function, GetPMBaseFormClass, which hands the editor
// the class of its retouching window; the editor constructs the window from it with an
// owner and the place for its undo list, hands it the picture, shows it modally, asks
// whether and where the user saved, and deletes it.
//
// Both sides are built against the same Qt and C++ run-time: the window, the picture and
// the texts cross the boundary as the same objects on both sides. The editor keeps the
// library loaded until it ends.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

namespace folivo::enhance {

// The retouching window as the editor sees it.
class TPMBaseForm : public QDialog {
public:
    using QDialog::QDialog;
    ~TPMBaseForm() override = default;

    // Takes a copy of image as the document to edit, named fileName; true when accepted.
    // The caller keeps image.
    virtual bool SetSourceImage(const QString& fileName, const QImage& image) = 0;
    // True when the user saved at least once while the window was shown; fileName gets the
    // last saved name (or, when nothing was saved, the name given to SetSourceImage).
    virtual bool GetSavedImage(QString& fileName) = 0;
};

// Where a window keeps the states of its undo list. usFiles: compressed snapshot files in a
// private temporary folder, so that memory holds only the pictures on screen. usMemory:
// the same compressed snapshots in memory only, for a picture of a protected album, of which
// nothing but what the user saves may reach the disk. The values cross the boundary.
enum class TUndoStorage : int { usFiles = 0, usMemory = 1 };

// The version of this interface: raise it whenever TPMBaseForm, TPMBaseFormClass or anything
// else that crosses the boundary changes. The editor refuses a library of another version
// before it touches anything else of it.
inline constexpr int kPixmendInterfaceVersion = 3;

// A class reference: constructs a window with the given owner (may be nullptr) that keeps its
// undo list as undo says; a value the library does not know counts as usMemory. The editor
// owns the window it gets and deletes it. InterfaceVersion stays the first member in every
// version, so that a host can read it from a library of any version.
struct TPMBaseFormClass {
    int InterfaceVersion;
    TPMBaseForm* (*Create)(QWidget* owner, TUndoStorage undo);
};

// Name and type of the library's one export.
inline constexpr const char* kGetPMBaseFormClassExport = "GetPMBaseFormClass";
using TGetPMBaseFormClass = const TPMBaseFormClass* (*)();

} // namespace folivo::enhance

// Implemented by the library:
//   extern "C" Q_DECL_EXPORT const folivo::enhance::TPMBaseFormClass* GetPMBaseFormClass();
