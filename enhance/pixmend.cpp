// Pixmend, the photo-enhance library: its one export hands the editor the class of the
// enhance window. Every other symbol of the library is hidden (see CMakeLists.txt).
#include "enhance/pixmend_api.h"
#include "enhance/pixmend_window.h"

namespace {

folivo::enhance::TPMBaseForm* CreateMainForm(QWidget* owner, folivo::enhance::TUndoStorage undo) {
    return new folivo::enhance::TMainForm(owner, {}, undo);
}

const folivo::enhance::TPMBaseFormClass kMainFormClass{folivo::enhance::kPixmendInterfaceVersion,
                                                       &CreateMainForm};

} // namespace

extern "C" Q_DECL_EXPORT const folivo::enhance::TPMBaseFormClass* GetPMBaseFormClass() {
    return &kMainFormClass;
}
