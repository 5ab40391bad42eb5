/*
 * Collects the pictures, theme and options of a new album in three freely reachable steps, then
 * builds the album from them. ShowQuickWizard runs the dialog and copies the choices into the info
 * record through SaveTo only when it is accepted; MakeWizardAlbum later works from that record
 * alone. Inside the dialog the widgets are the storage: the rows of the file list are the files in
 * album order, and a row of the theme list is an index into m_themes. During generation the album
 * borrows a picture loader that lives on the stack of MakeWizardAlbum, so it is replaced on each
 * way out.
 */
#include "editor/quick_wizard_dialog.h"

#include "album/album_manager.h"
#include "album/folder_files.h"
#include "editor/file_lists.h"
#include "editor/properties/image_preview_dialog.h"
#include "editor/properties/image_preview_panel.h"
#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "lang/xlm_object.h"
#include "pages/cover_title.h"
#include "resources/probed_pictures.h"
#include "resources/theme.h"
#include "shell/messages.h"
#include "shell/progress_window.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <atomic>

namespace folivo::editor {

namespace {

// The step bullet: a round dot, filled in the highlight colour for the current step.
QIcon Bullet(bool current) {
    QPixmap pixmap(14, 14);
    // A new pixmap has undefined content, so it is cleared before the dot is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(current ? QColor(166, 174, 2) : QColor(225, 225, 225));
    // The circle spans 1.5 to 12.5 in both directions, which centres it in 14 pixels and leaves
    // room for the outline at the edges.
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return QIcon(pixmap);
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Without auto-default a focused button does not take over Enter, which leaves Finish, made
    // the default in the constructor, as the dialog's default button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmQuickWizard::TfrmQuickWizard(QWidget* parent, const album::TQuickWizardInfo& info)
    : TDialogForm(parent) {
    setObjectName(QStringLiteral("frmQuickWizard"));
    setWindowTitle(QStringLiteral("Quick Wizard..."));
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body);

    auto* stepColumn = new QVBoxLayout;
    const char* stepNames[kStepCount] = {"Select Images", "Select Themes", "Misc"};
    for (int i = 0; i < kStepCount; ++i) {
        auto* step = new QToolButton(this);
        step->setObjectName(QStringLiteral("lblStep%1").arg(i + 1));
        step->setText(QString::fromLatin1(stepNames[i]));
        step->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        step->setAutoRaise(true);
        QFont bold = step->font();
        bold.setBold(true);
        step->setFont(bold);
        // The index is captured by value because the loop variable is gone by the time the button
        // is clicked. Steps can be visited in any order; nothing has to be filled in first.
        connect(step, &QToolButton::clicked, this, [this, i] { SetStep(i); });
        stepColumn->addWidget(step);
        m_steps[i] = step;
    }
    stepColumn->addStretch();
    body->addLayout(stepColumn);

    m_pages = new QStackedWidget(this);
    // The order of these calls fixes the page indexes 0 to 2, which must match stepNames and the
    // numbers given to SetStep.
    m_pages->addWidget(BuildImagesStep());
    m_pages->addWidget(BuildThemesStep(info.ThemeId));
    m_pages->addWidget(BuildMiscStep(info));
    body->addWidget(m_pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnBack = Button(QStringLiteral("Backword"), "btnBack", this);
    m_btnNext = Button(QStringLiteral("Foreword"), "btnNext", this);
    auto* finish = Button(QStringLiteral("Finish"), "btnFinish", this);
    auto* cancel = Button(QStringLiteral("Cancel"), "btnCancel", this);
    finish->setDefault(true);
    for (QPushButton* b : {m_btnBack, m_btnNext, finish, cancel})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    // At the first step this asks for -1, which SetStep ignores; its range check covers the other
    // end in the same way.
    connect(m_btnBack, &QPushButton::clicked, this, [this] { SetStep(Step() - 1); });
    connect(m_btnNext, &QPushButton::clicked, this, [this] { SetStep(Step() + 1); });
    connect(finish, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The file list and both navigation buttons must exist by now: AddFiles puts rows into the
    // list, and SetStep sets the icons and enables the buttons.
    AddFiles(info.FileNames);
    SetStep(0);
    resize(640, 420);
    FinishForm();
    // The list's column title is no component text: it is a message of the window.
    KeepTranslated([this] { ShowColumnTitle(); });
}

void TfrmQuickWizard::ShowColumnTitle() {
    m_lvFiles->setHeaderLabels(
        {Message(XLM_MSG("TfrmQuickWizard", "ColumnFileName", "File Name"))});
}

QWidget* TfrmQuickWizard::BuildImagesStep() {
    auto* group = new QGroupBox(QStringLiteral("Select Images:"), this);
    group->setObjectName(QStringLiteral("grpImages"));
    auto* layout = new QHBoxLayout(group);
    m_lvFiles = new QTreeWidget(group);
    m_lvFiles->setObjectName(QStringLiteral("lvFiles"));
    m_lvFiles->setRootIsDecorated(false);
    m_lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Drag events reach the viewport of a scrolling view, not the view itself, so both the drop
    // permission and the event filter belong on the viewport.
    m_lvFiles->viewport()->setAcceptDrops(true);
    m_lvFiles->viewport()->installEventFilter(this);
    connect(m_lvFiles, &QTreeWidget::itemClicked, this, [this] { ShowFilePreview(); });
    layout->addWidget(m_lvFiles, 3);

    auto* side = new QVBoxLayout;
    m_preview = new TImagePreviewPanel(group);
    m_preview->setObjectName(QStringLiteral("pnlPreview"));
    m_preview->setMinimumSize(150, 150);
    side->addWidget(m_preview, 1);
    // The connections below pick the buttons by position, so a row added or moved here needs the
    // same change in the indexes of made.
    const std::pair<const char*, const char*> rows[] = {{"Add Folder", "btnAddFolder"},
                                                        {"Add File", "btnAddFile"},
                                                        {"Remove", "btnRemove"},
                                                        {"Move Up", "btnMoveUp"},
                                                        {"Move Down", "btnMoveDown"}};
    QPushButton* made[5];
    for (int i = 0; i < 5; ++i) {
        made[i] = Button(QString::fromLatin1(rows[i].first), rows[i].second, group);
        side->addWidget(made[i]);
    }
    layout->addLayout(side, 2);
    connect(made[0], &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, shell::ApplicationTitle());
        // The folder is empty when the user cancels the dialog.
        if (!folder.isEmpty())
            AddFolder(folder);
    });
    connect(made[1], &QPushButton::clicked, this,
            [this] { AddFiles(TImagePreviewDialog::ExecuteMany(this)); });
    connect(made[2], &QPushButton::clicked, this, &TfrmQuickWizard::RemoveSelected);
    connect(made[3], &QPushButton::clicked, this, [this] { MoveSelected(true); });
    connect(made[4], &QPushButton::clicked, this, [this] { MoveSelected(false); });
    return group;
}

QWidget* TfrmQuickWizard::BuildThemesStep(const QString& themeId) {
    auto* group = new QGroupBox(QStringLiteral("Select Themes"), this);
    group->setObjectName(QStringLiteral("grpThemes"));
    auto* layout = new QHBoxLayout(group);
    m_lstThemes = new QListWidget(group);
    m_lstThemes->setObjectName(QStringLiteral("lstThemes"));
    layout->addWidget(m_lstThemes, 1);
    m_themePreview = new TImagePreviewPanel(group);
    m_themePreview->setObjectName(QStringLiteral("pnlThemePreview"));
    m_themePreview->setMinimumSize(160, 200);
    layout->addWidget(m_themePreview, 1);
    // Without a theme source m_themes stays empty, the selection becomes -1 and SaveTo writes an
    // empty theme id.
    if (resources::TCustomThemeManager* source = resources::ThemeSource())
        source->GetThemeList(m_themes);
    // The default theme when installed, else the first one.
    const QUuid wanted = resources::ParseThemeId(
        themeId.isEmpty() ? QString::fromLatin1(resources::kDefaultThemeId) : themeId);
    // Row 0 stands unless an id matches: with three themes and the wanted one at index 2 the
    // result is 2, with no match it is 0. The loop runs to the end, so the last match would win.
    int selected = m_themes.empty() ? -1 : 0;
    for (int i = 0; i < static_cast<int>(m_themes.size()); ++i) {
        // List row i must stay theme i, because SaveTo and ShowThemePreview index m_themes by row.
        // Sorting the widget would break that.
        m_lstThemes->addItem(m_themes[i]->Name);
        if (m_themes[i]->ID == wanted)
            selected = i;
    }
    connect(m_lstThemes, &QListWidget::currentRowChanged, this, &TfrmQuickWizard::ShowThemePreview);
    m_lstThemes->setCurrentRow(selected);
    // With no themes the row is already -1 and currentRowChanged is not emitted, so this direct
    // call puts the preview into its empty state.
    ShowThemePreview(selected);
    return group;
}

QWidget* TfrmQuickWizard::BuildMiscStep(const album::TQuickWizardInfo& info) {
    auto* group = new QGroupBox(QStringLiteral("Misc:"), this);
    group->setObjectName(QStringLiteral("grpMisc"));
    auto* layout = new QVBoxLayout(group);
    auto* caption = new QLabel(QStringLiteral("Album File Name:"), group);
    caption->setObjectName(QStringLiteral("lblAlbumName"));
    m_edtName = new QLineEdit(info.AlbumFileName, group);
    m_edtName->setObjectName(QStringLiteral("edtAlbumName"));
    m_chkContents = new QCheckBox(QStringLiteral("Generate contents."), group);
    m_chkContents->setObjectName(QStringLiteral("chkContents"));
    m_chkContents->setChecked(info.GenerateContents);
    m_chkTitle = new QCheckBox(QStringLiteral("Put the album name on the front cover."), group);
    m_chkTitle->setObjectName(QStringLiteral("chkTitle"));
    // Unchecked while the name is the one given ("New Album"), so that never lands on a
    // cover unasked; a name of the user's own checks it, until the user sets it by hand.
    m_chkTitle->setChecked(false);
    // clicked comes from the user's click but not from setChecked, so the automatic changes below
    // do not count as a choice made by hand.
    connect(m_chkTitle, &QCheckBox::clicked, this, [this] { m_titleSetByHand = true; });
    // The given name is copied into the lambda because info need not outlive the constructor. With
    // "New Album" given, typing "Trip" checks the box, while "  " or "New Album" again unchecks
    // it. textEdited ignores text set by code.
    connect(m_edtName, &QLineEdit::textEdited, this,
            [this, given = info.AlbumFileName.trimmed()](const QString& text) {
                if (!m_titleSetByHand)
                    m_chkTitle->setChecked(!text.trimmed().isEmpty() && text.trimmed() != given);
            });
    for (QWidget* w :
         std::initializer_list<QWidget*>{caption, m_edtName, m_chkContents, m_chkTitle})
        layout->addWidget(w);
    layout->addStretch();
    return group;
}

int TfrmQuickWizard::Step() const {
    return m_pages->currentIndex();
}

// Every change of step goes through here, which keeps page, bullets and buttons in agreement. A
// step out of range leaves everything as it was. Step 0 disables the back button and step 2 the
// forward button.
void TfrmQuickWizard::SetStep(int step) {
    if (step < 0 || step >= kStepCount)
        return;
    m_pages->setCurrentIndex(step);
    for (int i = 0; i < kStepCount; ++i)
        m_steps[i]->setIcon(Bullet(i == step));
    m_btnBack->setEnabled(step > 0);
    m_btnNext->setEnabled(step < kStepCount - 1);
}

void TfrmQuickWizard::SaveTo(album::TQuickWizardInfo& info) const {
    info.FileNames = Files();
    const int theme = m_lstThemes->currentRow();
    // QUuid writes lower-case digits, so the id is raised to upper case. With no theme selected
    // the id is empty, which BuildThemesStep takes as a request for the default theme.
    info.ThemeId = theme >= 0 && theme < static_cast<int>(m_themes.size())
                       ? m_themes[theme]->ID.toString(QUuid::WithBraces).toUpper()
                       : QString();
    // The name is stored as typed, surrounding blanks included.
    info.AlbumFileName = m_edtName->text();
    info.GenerateContents = m_chkContents->isChecked();
    info.TitleOnCover = m_chkTitle->isChecked();
}

// The item's constructor appends it to the list, which then owns it. Names are neither checked nor
// compared, so a file added twice gets two rows.
void TfrmQuickWizard::AddFiles(const QStringList& names) {
    for (const QString& name : names)
        new QTreeWidgetItem(m_lvFiles, {name});
}

void TfrmQuickWizard::AddFolder(const QString& folder) {
    AddFiles(album::FolderFiles(folder));
}

void TfrmQuickWizard::RemoveSelected() {
    // Deleting an item also takes it out of its tree. selectedItems() returns a separate list, so
    // the deletions do not disturb the iteration.
    qDeleteAll(m_lvFiles->selectedItems());
}

// A selected row trades places with an unselected neighbour, walking from the neighbour's
// side, so a block of selected rows moves by one row per press and stops at the end.
void TfrmQuickWizard::MoveSelected(bool up) {
    const int count = m_lvFiles->topLevelItemCount();
    // Only the text and the selection mark change places; the items themselves stay in their rows.
    // Any further data put on a row would have to be swapped here too.
    const auto swap = [this](int row, int other) {
        QTreeWidgetItem* a = m_lvFiles->topLevelItem(row);
        QTreeWidgetItem* b = m_lvFiles->topLevelItem(other);
        const QString text = a->text(0);
        a->setText(0, b->text(0));
        b->setText(0, text);
        a->setSelected(false);
        b->setSelected(true);
    };
    if (up) {
        // With B and C selected in A B C D, row 1 gives B A C D and row 2 then gives B C A D.
        // Walking the other way, C would find B still selected above it and stay behind.
        for (int row = 1; row < count; ++row)
            if (m_lvFiles->topLevelItem(row)->isSelected() &&
                !m_lvFiles->topLevelItem(row - 1)->isSelected())
                swap(row, row - 1);
    } else {
        // The last row has no neighbour below, so the walk starts one above it. With A and B
        // selected in A B C D, B passes C first and then A does, giving C A B D. An empty list
        // starts at -2 and does nothing.
        for (int row = count - 2; row >= 0; --row)
            if (m_lvFiles->topLevelItem(row)->isSelected() &&
                !m_lvFiles->topLevelItem(row + 1)->isSelected())
                swap(row, row + 1);
    }
}

QStringList TfrmQuickWizard::Files() const {
    return ListedFiles(*m_lvFiles);
}

void TfrmQuickWizard::ShowFilePreview() {
    QTreeWidgetItem* item = m_lvFiles->currentItem();
    const QString name = item ? item->text(0) : QString();
    // An empty name, a folder or a file that has gone is not a file, so the preview is cleared
    // instead of keeping the former picture.
    if (QFileInfo(name).isFile())
        m_preview->SetImageFile(name);
    else
        m_preview->Clear();
}

void TfrmQuickWizard::ShowThemePreview(int row) {
    // Row -1 means that no theme is selected.
    if (row >= 0 && row < static_cast<int>(m_themes.size()))
        m_themePreview->SetThemeCover(m_themes[row]->ID);
    else
        m_themePreview->Clear();
}

// Pictures (and folders of pictures) dragged from the file manager join the list.
bool TfrmQuickWizard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_lvFiles->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. Both kinds
            // have to be accepted for a drop to follow, and returning true keeps the list's own
            // handling from refusing them.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // Dropped folders are replaced by their files before the names join the end of the
            // list.
            AddFiles(ExpandFolders(DroppedFiles(*drop->mimeData())));
            drop->acceptProposedAction();
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

bool ShowQuickWizard(QWidget* parent, album::TQuickWizardInfo& info) {
    // The dialog ends with this function, so the choices have to be copied out before returning.
    TfrmQuickWizard dialog(parent, info);
    if (dialog.exec() != QDialog::Accepted) {
        info.FileNames.clear();
        return false;
    }
    dialog.SaveTo(info);
    return true;
}

void MakeWizardAlbum(album::TAlbumManager& album, const album::TQuickWizardInfo& info,
                     album::IPictureLoader* fallback, QWidget* owner) {
    // The worker and the album both use this local object, so it must outlive the reading and the
    // generation. The callbacks hold done by reference as well, which relies on RunWithProgress
    // returning only after the worker has ended.
    resources::TProbedPictures probe(info.FileNames, fallback);
    // The headers are read on a worker (itself spreading over the cores) while this thread
    // shows how far it got and keeps every window painted.
    std::atomic<int> done{0};
    lang::TxlmObject xlm(&album, QStringLiteral("TfrmQuickWizard"));
    const int n = static_cast<int>(info.FileNames.size());
    shell::RunWithProgress(
        owner, [&probe, &done] { probe.Probe(0, &done); },
        [&xlm, &done, n](int& percent) {
            // The division rounds down: 3 of 8 pictures give 300 / 8 = 37. Without files the
            // result is 100, which also avoids dividing by zero.
            percent = n > 0 ? done * 100 / n : 100;
            return xlm.FormatMessage(
                XLM_MSG("TfrmQuickWizard", "ReadingPictures", "Reading pictures %d / %d ..."),
                {done.load(), n});
        });
    // From here to the reset the album points at a local object.
    album.SetPictureLoader(&probe);
    try {
        album.GenerateFromWizard(info);
    } catch (...) {
        // An exception destroys probe as it leaves the function, so the loader is replaced first;
        // otherwise the album would keep a dangling pointer.
        album.SetPictureLoader(fallback);
        throw;
    }
    album.SetPictureLoader(fallback);
    // The title is taken from the album's own name, not from the typed text, so it has to come
    // after generation. The blank test is needed because the album has a name even when none was
    // typed, and that one must stay off the cover.
    if (info.TitleOnCover && !info.AlbumFileName.trimmed().isEmpty())
        pages::AddCoverTitle(album, album.Properties().Name);
}

XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) {
    return new TfrmQuickWizard(parent, album::TQuickWizardInfo{});
})

} // namespace folivo::editor
