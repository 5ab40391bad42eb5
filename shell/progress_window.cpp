/*
 * Shows one progress window for the whole process and locks the other windows while it is up.
 * ShowProgress creates g_form, centres it and notes in g_disabled which windows it disabled;
 * HideProgress enables those and deletes the form. The calls do not count nesting, so one
 * HideProgress ends it. RunWithProgress wraps this pair around a worker thread: a timer polls
 * status on the calling thread, an event loop serves queued calls, and an exception from the
 * worker is carried back.
 */
#include "shell/progress_window.h"

#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace folivo::shell {

namespace {

// Turns null by itself when the form is deleted, which is what the null tests below rely on.
QPointer<TfrmProgress> g_form;
// The windows ShowProgress disabled; only these are enabled again.
std::vector<QPointer<QWidget>> g_disabled;

} // namespace

TfrmProgress::TfrmProgress(QWidget* owner)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_owner(owner != nullptr ? owner->window() : nullptr) {
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Processing..."));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    m_lblText = new QLabel(this);
    m_lblText->setTextFormat(Qt::PlainText);
    m_lblText->setMinimumWidth(320);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(16);
    // %1 becomes #a6ae02: name() writes red, green and blue and leaves out the alpha byte of
    // kBarColor.
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid gray; background: "
                                        "white; } QProgressBar::chunk { background: %1; }")
                             .arg(QColor(kBarColor).name()));
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->hide();
    connect(m_btnCancel, &QPushButton::clicked, this, [this] {
        m_btnCancel->setEnabled(false); // once is enough; the operation ends on its own time
        if (m_onCancel)
            m_onCancel();
    });
    layout->addWidget(m_lblText);
    layout->addWidget(m_bar);
    layout->addWidget(m_btnCancel, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* xlm = new lang::TxlmController(this);
    xlm->Loaded();
}

void TfrmProgress::SetProgress(const QString& text, int percent) {
    m_lblText->setText(text);
    m_bar->setValue(std::clamp(percent, 0, 100));
    // Long operations run on this thread: paint now, not when the loop next runs.
    repaint();
}

void TfrmProgress::SetCancel(std::function<void()> onCancel) {
    m_onCancel = std::move(onCancel);
    m_btnCancel->setVisible(static_cast<bool>(m_onCancel));
    // Undoes the disabling by an earlier click, as the same form may serve another operation.
    m_btnCancel->setEnabled(true);
}

TfrmProgress* ProgressForm() {
    return g_form.data();
}

void ShowProgress(QWidget* owner) {
    if (g_form == nullptr) {
        g_form = new TfrmProgress(owner);
        QCoreApplication::processEvents();
    }
    g_form->adjustSize();
    QWidget* over = g_form->Owner();
    const QRect area = over != nullptr               ? over->frameGeometry()
                       : g_form->screen() != nullptr ? g_form->screen()->availableGeometry()
                                                     : QRect();
    if (!area.isEmpty())
        g_form->move(area.center() - QPoint(g_form->width() / 2, g_form->height() / 2));
    g_form->show();
    g_form->raise();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Windows already disabled or hidden are left out, so HideProgress will not enable
        // something that was off before. A repeated call also skips those it disabled earlier and
        // adds no duplicates.
        if (window == g_form || !window->isEnabled() || !window->isVisible())
            continue;
        window->setEnabled(false);
        g_disabled.emplace_back(window);
    }
}

void SetProgress(const QString& text, int percent) {
    if (g_form != nullptr)
        g_form->SetProgress(text, percent);
}

void SetProgressCancel(std::function<void()> onCancel) {
    if (g_form != nullptr)
        g_form->SetCancel(std::move(onCancel));
}

void HideProgress() {
    if (g_form == nullptr)
        return;
    for (const QPointer<QWidget>& window : g_disabled) {
        if (window != nullptr)
            window->setEnabled(true);
    }
    g_disabled.clear();
    delete g_form.data();
}

void RunWithProgress(QWidget* owner, const std::function<void()>& work,
                     const std::function<QString(int& percent)>& status,
                     const std::function<void()>& cancel) {
    QEventLoop loop;
    std::atomic<bool> done{false};
    // Not atomic: the worker writes it and this thread reads it only after join().
    std::exception_ptr error;
    ShowProgress(owner);
    if (cancel)
        SetProgressCancel(cancel);
    QTimer timer;
    const auto update = [&status] {
        int percent = 0;
        const QString text = status(percent);
        SetProgress(text, percent);
    };
    QObject::connect(&timer, &QTimer::timeout, update);
    // Fills the window at once, as the timer first fires after 100 ms. Later calls of status
    // overlap with work, so data they share needs its own synchronisation.
    update();
    timer.start(100);
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Set before quit is posted, so a loop woken by it finds done true. Being queued, quit
        // also ends an exec() that starts only after the post.
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    bool stopped = false;
    while (!done) {
        loop.exec();
        if (done)
            break;
        // The loop ended early (the program is quitting): stop the work and keep serving
        // its hand-overs until it ends, so the two threads never wait on each other.
        if (cancel && !stopped)
            cancel();
        stopped = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The worker still uses loop after setting done, so it has to end before the locals go.
    worker.join();
    timer.stop();
    // Comes before the rethrow, so the windows are enabled again when the caller handles the
    // error.
    HideProgress();
    if (error)
        std::rethrow_exception(error);
}

void TProgressWindow::ShowProgress() {
    shell::ShowProgress(m_owner);
}

void TProgressWindow::SetProgress(const QString& text, int percent) {
    // Without shell:: this would call the method itself without end, as both take the same
    // arguments.
    shell::SetProgress(text, percent);
}

void TProgressWindow::HideProgress() {
    shell::HideProgress();
}

XLM_REGISTER_FORM(lang::kXlmBoth, [](QWidget* parent) { return new TfrmProgress(parent); })

} // namespace folivo::shell
