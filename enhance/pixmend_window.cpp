/*
 * Ties a picture, its file and the user's commands together in one dialog. A command goes from its
 * QAction either to the file manager, which calls back into the handlers set by ConnectFileManager
 * to load, save or clear the picture, or straight to the image manager for undo, operations and
 * tools. The image manager reports back through OnChange, which marks the file as modified, and
 * through OnProgress. UpdateActions then derives the state of the actions anew. Construction has a
 * fixed order, controls, managers, actions, menus, because later steps use pointers made by
 * earlier ones.
 */
#include "enhance/pixmend_window.h"

#include "enhance/progress_panel.h"
#include "enhance/tool_images.h"
#include "lang/xlm_controller.h"
#include "shell/messages.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace folivo::enhance {

namespace {

const QString kOpenFilter =
    QStringLiteral("Image Files (*.bmp,*.jpg)|*.bmp;*jpg;*.jpeg|All Files (*.*)|*.*||");

// The hourglass while a handler runs; the default cursor again on every way out.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so a copy would restore twice for a single set and
    // take away a cursor that belongs to someone else.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

QString ErrorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

} // namespace

TMainForm::TMainForm(QWidget* owner, const QString& programFolder, TUndoStorage undo)
    : TPMBaseForm(owner) {
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Pixmend"));
    CreateControls();
    m_image = std::make_unique<TImageManager>(m_scrollBox, programFolder, undo);
    // m_files is still null when this handler is set, so no change may be reported before the file
    // manager is made below.
    m_image->OnChange = [this] { m_files->SetModified(true); };
    m_image->OnProgress = [this](int minimum, int maximum, int position) {
        m_progress->SetProgress(minimum, maximum, position);
    };
    m_files = std::make_unique<TFileManager>(this, kOpenFilter, QStringLiteral("bmp"));
    ConnectFileManager();
    CreateActions();
    CreateMenus();
    resize(573, 399);
    (new lang::TxlmController(this))->Loaded();
    UpdateActions();
}

// The file manager goes first, then the image manager, which deletes the undo files.
TMainForm::~TMainForm() {
    // The file manager's handlers dereference m_image, so it has to be gone before m_image is.
    m_files.reset();
    m_image.reset();
}

void TMainForm::CreateControls() {
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("mnuMain"));
    // Keeps the menu bar inside the dialog even on a desktop that moves menus to a global bar.
    m_menuBar->setNativeMenuBar(false);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbMain"));
    m_toolBar->setMinimumHeight(26);
    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("sbImage"));
    m_scrollBox->setBackgroundRole(QPalette::Dark); // the workspace behind documents
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("stbMain"));
    m_statusBar->setSizeGripEnabled(false);
    m_hint = new QLabel(m_statusBar);
    m_hint->setObjectName(QStringLiteral("lblHint"));
    m_hint->setFixedWidth(180);
    m_progress = new TProgressPanel(m_statusBar);
    m_progress->setFixedWidth(150);
    auto* last = new QLabel(m_statusBar);
    last->setFixedWidth(50);
    m_statusBar->addWidget(m_hint);
    m_statusBar->addWidget(m_progress);
    m_statusBar->addWidget(last);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    // The only widget with a stretch factor, so the picture area takes the extra height when the
    // window grows.
    layout->addWidget(m_scrollBox, 1);
    layout->addWidget(m_statusBar);
}

// Files the action under name, the key by which Action finds it; a second action of the same name
// would replace the first in the table. A negative image leaves the action without an icon. With
// an empty hint the tool tip falls back to the caption without its ampersands, so
// "&Deformation..." gives "Deformation...".
QAction* TMainForm::AddAction(const QString& name, const QString& caption, const QString& hint,
                              int image) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    action->setStatusTip(hint);
    if (image >= 0)
        action->setIcon(ToolImage(image));
    m_actions.insert(name, action);
    return action;
}

// Each command's own handler is connected before UpdateActions is connected in the loop at the
// end. Qt calls slots in the order of connection, so the refresh sees the state the command left
// behind. An action added after that loop would not refresh the others.
void TMainForm::CreateActions() {
    // Captions carry their accelerators; the tool bar shows the images.
    connect(AddAction("Act_FileOpen", "&Open...", "Open Image File", 0), &QAction::triggered, this,
            [this] { m_files->Open(m_image->SourceKind()); });
    connect(AddAction("Act_FileSave", "&Save", "Save Image File", 1), &QAction::triggered, this,
            [this] { m_files->Save(m_image->SourceKind()); });
    connect(AddAction("Act_FileSaveAs", "S&ave As...", "Save Image File As", 2),
            &QAction::triggered, this, [this] { m_files->SaveAs(); });
    connect(AddAction("Act_Revert", "&Revert", "Revert Image File to it's Last Saved", -1),
            &QAction::triggered, this, [this] { m_files->Revert(m_image->SourceKind()); });
    // QDialog turns the closing of a visible dialog into reject, so Exit takes the same path as
    // the title bar and Escape.
    connect(AddAction("Act_Exit", "&Exit", "Exit This Dialog", 3), &QAction::triggered, this,
            &QWidget::close);
    connect(AddAction("Act_Undo", "&Undo", "Undo Operate", 4), &QAction::triggered, this,
            [this] { Guarded([this] { m_image->Undo(); }); });
    connect(AddAction("Act_Redo", "&Redo", "Redo Operate", 5), &QAction::triggered, this,
            [this] { Guarded([this] { m_image->Redo(); }); });
    connect(AddAction("Act_Resize", "R&esize...", "Resize The Image", 6), &QAction::triggered, this,
            [this] { RunOperation(TOperationKind::okResize); });
    connect(AddAction("Act_Rotate", "R&otate...", "Rotate The Image", 7), &QAction::triggered, this,
            [this] { RunOperation(TOperationKind::okRotate); });
    connect(AddAction("Act_Flip", "&Flip...", "Flip the Image", 8), &QAction::triggered, this,
            [this] { RunOperation(TOperationKind::okFlip); });
    connect(AddAction("Act_Deformation", "&Deformation...", QString(), -1), &QAction::triggered,
            this, [this] { RunOperation(TOperationKind::okDeformation); });

    // An action group is exclusive by default: checking one tool unchecks the other.
    auto* tools = new QActionGroup(this);
    QAction* scroll = AddAction("Act_ScrollTool", "&Scroll Tool", "Scroll Mode", 9);
    QAction* crop = AddAction("Act_CropTool", "&Crop Tool", "Crop Mode", 10);
    for (QAction* tool : {scroll, crop}) {
        tool->setCheckable(true);
        tools->addAction(tool);
    }
    connect(scroll, &QAction::triggered, this, [this] { m_image->SelectTool(tlScroll); });
    connect(crop, &QAction::triggered, this, [this] { m_image->SelectTool(tlCrop); });

    Action("Act_FileOpen")->setShortcut(QKeySequence::Open);
    Action("Act_FileSave")->setShortcut(QKeySequence::Save);
    Action("Act_Undo")->setShortcut(QKeySequence::Undo);
    Action("Act_Redo")->setShortcut(QKeySequence::Redo);
    // Every command may change what the others can do.
    for (QAction* action : std::as_const(m_actions))
        connect(action, &QAction::triggered, this, &TMainForm::UpdateActions);
}

// Finds the actions by name, and Action returns nullptr for an unknown one. CreateActions must
// therefore have run, and the names used here must match the ones it registered.
void TMainForm::CreateMenus() {
    QMenu* file = m_menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addActions({Action("Act_FileOpen"), Action("Act_FileSave"), Action("Act_FileSaveAs")});
    file->addSeparator();
    file->addAction(Action("Act_Revert"));
    file->addSeparator();
    file->addAction(Action("Act_Exit"));
    QMenu* edit = m_menuBar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    edit->addActions({Action("Act_Undo"), Action("Act_Redo")});
    edit->addSeparator();
    edit->addActions({Action("Act_Resize"), Action("Act_Rotate"), Action("Act_Flip")});
    edit->addSeparator();
    edit->addActions({Action("Act_ScrollTool"), Action("Act_CropTool")});
    QMenu* effects = m_menuBar->addMenu(QStringLiteral("Effe&cts"));
    effects->setObjectName(QStringLiteral("mnuEffects"));
    effects->addAction(Action("Act_Deformation"));

    m_toolBar->addActions({Action("Act_FileOpen"), Action("Act_FileSave")});
    m_toolBar->addSeparator();
    m_toolBar->addActions({Action("Act_Undo"), Action("Act_Redo")});
    m_toolBar->addSeparator();
    m_toolBar->addActions({Action("Act_Resize"), Action("Act_Rotate"), Action("Act_Flip")});
}

// Supplies the steps the file manager cannot do itself. The handlers that can fail answer through
// ok: Guarded has already shown the error by then, so the file manager only learns whether the
// step completed.
void TMainForm::ConnectFileManager() {
    m_files->OnOpen = [this](const QString& fileName, bool& ok) {
        // The name alone decides the kind, not the content: "a.jpeg" becomes JPEG and gives
        // skJpegFile, while "a.bmp", "a.png" or a name without a suffix gives skBitmapFile.
        const QString suffix = QFileInfo(fileName).suffix().toUpper();
        const TSourceKind kind = suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG")
                                     ? skJpegFile
                                     : skBitmapFile;
        ok = Guarded([&] { m_image->LoadFile(fileName, kind); });
    };
    m_files->OnOpenBitmap = [this](const QImage& bitmap, bool& ok) {
        ok = Guarded([&] { m_image->TakeBitmap(bitmap, skHostImage); });
    };
    m_files->OnSave = [this](const TSaveOptions& options, bool& ok, const QString& fileName) {
        ok = Guarded([&] { m_image->Save(fileName, options); });
        // A failed save leaves the earlier answer of GetSavedImage as it was, both the flag and
        // the name.
        if (ok) {
            m_saved = true;
            m_resultFileName = fileName;
        }
    };
    m_files->OnClose = [this](bool& ok) { ok = Guarded([this] { m_image->Clear(); }); };
    m_files->OnTitleChange = [this](const QString& title) {
        setWindowTitle(QStringLiteral("Pixmend - [%1]").arg(title));
    };
}

// Catches std::exception and what derives from it; anything else passes on to the caller.
bool TMainForm::Guarded(const std::function<void()>& handler) {
    try {
        // Stands inside the try block so that unwinding restores the cursor before the catch
        // clause opens the error box.
        TWaitCursor wait;
        handler();
        return true;
    } catch (const std::exception& error) {
        shell::ShowError(ErrorText(error), this);
    }
    return false;
}

void TMainForm::RunOperation(TOperationKind kind) {
    // The operation's dialogs run under the normal cursor; only the work shows the hourglass.
    try {
        m_image->RunOperation(kind, this);
    } catch (const std::exception& error) {
        shell::ShowError(ErrorText(error), this);
    }
}

// Computes every state from the image manager instead of tracking changes, so it can be called at
// any time once the actions exist. A picture from the host has no file of its own to go back to:
// Open, Save and Revert are off for it and Save As stays on. With no picture shown, only Open and
// Exit can remain enabled.
void TMainForm::UpdateActions() {
    const bool shown = !m_image->IsEmpty();
    const bool host = m_image->SourceKind() == skHostImage;
    Action("Act_FileOpen")->setEnabled(!host);
    Action("Act_FileSave")->setEnabled(shown && !host);
    Action("Act_FileSaveAs")->setEnabled(shown);
    Action("Act_Revert")->setEnabled(shown && !host);
    for (const char* name : {"Act_Resize", "Act_Rotate", "Act_Flip", "Act_Deformation",
                             "Act_ScrollTool", "Act_CropTool"})
        Action(name)->setEnabled(shown);
    // setChecked does not emit triggered, so this neither selects a tool again nor calls back into
    // this method.
    Action("Act_ScrollTool")->setChecked(m_image->Tool() == tlScroll);
    Action("Act_CropTool")->setChecked(m_image->Tool() == tlCrop);

    const bool canUndo = shown && m_image->CanUndo();
    QAction* undo = Action("Act_Undo");
    undo->setEnabled(canUndo);
    // Names the step that would be undone, for example "&Undo [Flip]", and drops the name again
    // when there is nothing to undo.
    undo->setText(canUndo ? QStringLiteral("&Undo [%1]").arg(m_image->UndoName())
                          : QStringLiteral("&Undo"));
    const bool canRedo = shown && m_image->CanRedo();
    QAction* redo = Action("Act_Redo");
    redo->setEnabled(canRedo);
    redo->setText(canRedo ? QStringLiteral("&Redo [%1]").arg(m_image->RedoName())
                          : QStringLiteral("&Redo"));
}

bool TMainForm::SetSourceImage(const QString& fileName, const QImage& image) {
    // Starts a new record of saves: until OnSave succeeds, GetSavedImage returns false together
    // with the name given here.
    m_saved = false;
    m_resultFileName = fileName;
    const bool ok = m_files->OpenBitmap(m_image->SourceKind(), fileName, image);
    UpdateActions();
    return ok;
}

bool TMainForm::GetSavedImage(QString& fileName) {
    fileName = m_resultFileName;
    return m_saved;
}

// Every way of closing (Exit, the title bar, Escape) asks to save a modified picture first.
void TMainForm::reject() {
    // A false result means the picture is still open, so the base reject, which hides the dialog,
    // is skipped. The actions are refreshed either way, since closing can leave no picture to work
    // on.
    const bool closed = m_files->CloseFile(m_image->SourceKind());
    UpdateActions();
    if (closed)
        TPMBaseForm::reject();
}

bool TMainForm::event(QEvent* event) {
    // A message of QStatusBar itself would hide the widgets placed with addWidget, the progress
    // panel among them; the label leaves them visible. An empty tip clears it, and returning true
    // ends the event here.
    if (event->type() == QEvent::StatusTip) {
        m_hint->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return TPMBaseForm::event(event);
}

} // namespace folivo::enhance
