/*
 * Builds the player window around one album manager and turns menu choices and page keys into
 * flips. The constructor connects the book view and the helper objects to the manager, then adds
 * the control panel and the popup menu. OpenAlbum must run before ShowAsAlbumAsks, because it
 * reads from the album whether full screen is wanted. Menu items and keys meet in Flip, which
 * shows errors to the user. The manager is given plain pointers to views and helpers, so the
 * destructor takes everything apart in a fixed order.
 */
#include "player/player_window.h"

#include "album/album_manager.h"
#include "album/album_properties.h"
#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "pages/image_cache.h"
#include "pages/page_container.h"
#include "pages/page_flipper.h"
#include "pages/photo_page.h"
#include "player/about_dialog.h"
#include "player/control_panel.h"
#include "player/player_support.h"
#include "resources/theme.h"
#include "shell/album_sound.h"
#include "shell/messages.h"
#include "shell/page_keys.h"
#include "shell/progress_window.h"
#include "shell/window_host.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>

namespace folivo::player {

TfrmMain::TfrmMain()
    : m_dialogs(std::make_unique<TPlayerDialogs>(this)),
      m_progress(std::make_unique<folivo::shell::TProgressWindow>(this)),
      m_sound(std::make_unique<folivo::shell::TFlipSound>()),
      m_windowHost(std::make_unique<folivo::shell::TWindowHost>(this)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Folivo Player"));
    setMinimumSize(kMinWidth, kMinHeight);
    // The widget is still hidden, so Qt holds the resize event back until the window is shown. By
    // then m_book and m_control exist, which resizeEvent uses unchecked.
    resize(800, 600);

    m_book = new folivo::pages::TPageContainer(this);
    m_book->setGeometry(rect());
    auto properties = std::make_unique<folivo::album::TDBAlbumProperties>();
    // Taken before the move below, which leaves the local pointer empty.
    m_properties = properties.get();
    m_album = std::make_unique<folivo::album::TAlbumManager>(std::move(properties));
    m_album->SetLeftView(m_book->LeftPage());
    m_album->SetRightView(m_book->RightPage());
    m_album->SetFlipper(m_book->Flipper());
    m_album->SetTheme(std::make_unique<folivo::resources::TTheme>());
    m_album->SetImageCache(std::make_unique<folivo::pages::TImageCache>());
    // Prepared here but started in showEvent, which finds the object again through the album.
    m_album->SetBgndMusic(std::make_unique<folivo::shell::TAlbumMusic>(
        folivo::shell::TAlbumMusic::TStart::stWhenShown,
        qEnvironmentVariableIsSet("FOLIVO_PLAYER_SILENT")));
    m_album->SetFlipSoundPlayer(m_sound.get());
    m_album->SetProgressWindow(m_progress.get());
    m_album->SetDialogs(m_dialogs.get());
    m_album->SetWindowHost(m_windowHost.get());
    m_album->Properties().OnBackgroundImageChange = [this](folivo::album::TCustomAlbumProperties*,
                                                           const QString& fileName) {
        m_book->SetBackground(fileName);
    };
    m_album->Selectable = false;

    m_control = new TfrmControl(this);
    m_control->SetRoundedOutline();
    m_control->SetAlbumManager(m_album.get());
    m_control->OnExit = [this] { close(); };
    m_control->DockRightBottom();
    m_control->show();
    m_control->raise();

    m_timerAutoFlip = new QTimer(this);
    m_timerAutoFlip->setObjectName(QStringLiteral("timerAutoFlip"));
    m_timerAutoFlip->setInterval(3000);
    // Fires once, 3 seconds after OpenAlbum starts it, and toggles the panel's auto flip.
    m_timerAutoFlip->setSingleShot(true);
    connect(m_timerAutoFlip, &QTimer::timeout, this, [this] {
        m_timerAutoFlip->stop();
        m_control->ToggleAutoFlip();
    });
    BuildPopupMenu();
    // Key preview: the window sees the page keys before the page views do.
    qApp->installEventFilter(this);
    (new folivo::lang::TxlmController(this))->Loaded();
}

// The order matters. The event filter goes first, so no key reaches a half-destroyed window, and
// the panel lets go of the album before it is deleted. The album is emptied and detached from the
// views and the flipper while m_book still lives, then destroyed before it. Left to the base
// class, the child widgets would be deleted after the members, too late for this; deleting them
// here also takes them off the parent's child list.
TfrmMain::~TfrmMain() {
    qApp->removeEventFilter(this);
    m_control->SetAlbumManager(nullptr);
    delete m_control;
    m_album->ShowPages(-3);
    m_album->Clear();
    m_album->SetLeftView(nullptr);
    m_album->SetRightView(nullptr);
    m_album->SetFlipper(nullptr);
    m_album->SetWindowHost(nullptr);
    m_album.reset();
    delete m_book;
}

void TfrmMain::BuildPopupMenu() {
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* flip = m_popup->addMenu(QStringLiteral("Flip"));
    flip->setObjectName(QStringLiteral("m_Flip"));
    auto add = [](QMenu* menu, const char* name, const QString& text, auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, menu, slot);
        return action;
    };
    add(flip, "m_FlipFrontCover", QStringLiteral("Front Cover"),
        [this] { Flip(&folivo::album::TAlbumManager::FlipToFront); });
    add(flip, "m_FlipPrevious", QStringLiteral("Previous"),
        [this] { Flip(&folivo::album::TAlbumManager::FlipToPrevious); });
    add(flip, "m_FlipNext", QStringLiteral("Next"),
        [this] { Flip(&folivo::album::TAlbumManager::FlipToNext); });
    add(flip, "m_FlipBackCover", QStringLiteral("Back Cover"),
        [this] { Flip(&folivo::album::TAlbumManager::FlipToBack); });
    m_showControlPanel = add(m_popup, "m_ShowControlPanel", QStringLiteral("Show Control Panel"),
                             [this] { m_control->setVisible(!m_control->isVisible()); });
    m_showControlPanel->setCheckable(true);
    m_popup->addSeparator()->setObjectName(QStringLiteral("m_N1"));
    add(m_popup, "m_About", QStringLiteral("About..."), [this] { ShowAbout(); });
    add(m_popup, "m_Exit", QStringLiteral("Exit"), [this] { close(); });
    // The check mark is read from the panel each time the menu opens, so it cannot drift from the
    // panel's real visibility.
    connect(m_popup, &QMenu::aboutToShow, this,
            [this] { m_showControlPanel->setChecked(m_control->isVisible()); });
    m_book->SetPagePopup(m_popup);
    m_book->SetItemPopup(m_popup);
    m_book->SetPaggerPopup(m_popup);
}

// Loading comes first, since the title and the settings below are read from the loaded album. Call
// it once per window: the name is added to the present title, giving "Folivo Player - [Name]", and
// a second call would add another.
void TfrmMain::OpenAlbum(folivo::leafdb::TLeafDatabase& database) {
    m_album->LoadFromDatabase(database);
    m_album->ShowPages(-1);
    setWindowTitle(windowTitle() + QStringLiteral(" - [") + m_album->Properties().Name +
                   QStringLiteral("]"));
    m_fullScreen = m_properties->FullScreen;
    if (m_fullScreen) {
        // Changing the flags hides a window that is already visible, so this belongs before
        // ShowAsAlbumAsks.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
    // The album keeps seconds and the timer wants milliseconds: 4 becomes 4000.
    m_control->SetAutoFlipInterval(m_properties->AutoFlipDelay * 1000);
    if (m_properties->AutoFlipWhenStart) {
        m_timerAutoFlip->start();
    }
}

void TfrmMain::ShowAsAlbumAsks() {
    // The geometry is set too: without a window manager the states alone change nothing.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(m_fullScreen ? screen->geometry() : screen->availableGeometry());
    }
    if (m_fullScreen) {
        showFullScreen();
    } else {
        showMaximized();
    }
}

void TfrmMain::ShowAbout() {
    TfrmAbout about(this);
    about.exec();
}

bool TfrmMain::HandleKey(int key) {
    const folivo::shell::TFlipCommand flip = folivo::shell::PageKeyCommand(key);
    if (flip == nullptr) {
        return false;
    }
    Flip(flip);
    return true;
}

void TfrmMain::Flip(folivo::shell::TFlipCommand flip) {
    folivo::album::TAlbumManager* album = m_album.get();
    folivo::shell::RunShowingErrors([album, flip] { (album->*flip)(); }, this);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the application, the filter sees the events of every object in this thread. The
    // widget test must come before the cast. Keys count when their target lies in this window and
    // no modal dialog is open; an open popup menu is a window of its own, so it keeps its keys.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this &&
        QApplication::activeModalWidget() == nullptr) {
        if (HandleKey(static_cast<QKeyEvent*>(event)->key())) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_book->setGeometry(rect());
    m_control->Redock();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The album returns a general music object; the cast yields null, and nothing starts, if it is
    // of another kind or absent.
    if (auto* music = dynamic_cast<folivo::shell::TAlbumMusic*>(m_album->BgndMusic())) {
        music->Start(this);
    }
}

void TfrmMain::contextMenuEvent(QContextMenuEvent* event) {
    m_popup->popup(event->globalPos());
}

// The factory ignores the offered parent, so the player is a top-level window.
XLM_REGISTER_FORM(lang::kXlmPlayer, [](QWidget*) { return new TfrmMain(); })

} // namespace folivo::player
