#include "player/player_support.h"

#include "resources/sound.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <stdexcept>

namespace folivo::player {

std::optional<QString> TPlayerDialogs::AskAlbumPassword() {
    if (qEnvironmentVariableIsSet("FOLIVO_ALBUM_PASSWORD")) {
        return qEnvironmentVariable("FOLIVO_ALBUM_PASSWORD");
    }
    QInputDialog dialog(m_owner);
    dialog.setObjectName(QStringLiteral("frmAlbumPswd"));
    dialog.setWindowTitle(QStringLiteral("Album Password..."));
    dialog.setLabelText(QStringLiteral("Password:"));
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

void TPlayerDialogs::ViewImage(const QString&) {}

std::optional<QString> TPlayerDialogs::RetouchImage(const QString&) {
    throw std::runtime_error("Do not support this function!");
}

QString TPlayerDialogs::ExifInformation(const QString&) {
    throw std::runtime_error("Do not support this function!");
}

TPlayerProgress::~TPlayerProgress() {
    delete m_window.data();
}

void TPlayerProgress::ShowProgress() {
    if (m_window != nullptr) {
        return;
    }
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setObjectName(QStringLiteral("frmProgress"));
    window->setWindowTitle(QStringLiteral("Processing..."));
    auto* layout = new QVBoxLayout(window);
    m_text = new QLabel(window);
    m_bar = new QProgressBar(window);
    m_bar->setRange(0, 100);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    window->resize(320, 80);
    if (m_owner != nullptr && m_owner->isVisible()) {
        window->move(m_owner->geometry().center() - window->rect().center());
    }
    m_window = window;
    window->show();
}

void TPlayerProgress::SetProgress(const QString& text, int percent) {
    if (m_window == nullptr) {
        return;
    }
    m_text->setText(text);
    m_bar->setValue(percent);
    m_window->repaint();
}

void TPlayerProgress::HideProgress() {
    delete m_window.data();
    m_window = nullptr;
}

void TPlayerSound::PlayNoInterrupt(const QString& fileName) {
    folivo::resources::PlayFlipSound(fileName);
}

TPlayerMusic::TPlayerMusic() = default;
TPlayerMusic::~TPlayerMusic() = default;

void TPlayerMusic::SetMusic(const QString& fileName) {
    m_pending = fileName;
    if (m_started && m_music) {
        m_music->SetMusic(fileName);
    }
}

void TPlayerMusic::Start(QObject* window) {
    if (m_started) {
        return;
    }
    m_started = true;
    if (m_pending.isEmpty() || qEnvironmentVariableIsSet("FOLIVO_PLAYER_SILENT")) {
        return; // nothing to play: no media player is made at all
    }
    m_music = std::make_unique<folivo::resources::TBgndMusic>();
    m_music->SetOwnerWindow(window);
    m_music->SetMusic(m_pending);
}

} // namespace folivo::player
