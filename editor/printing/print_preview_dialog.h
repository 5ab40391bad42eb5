// "Print Preview...": the sheets as they will print, one at a time, with five zoom levels
// (sheets 297, 445, 594, 792 and 891 pixels tall; level 2 at the start), a page number edit
// with "Go", "Previous", "Next", "Print" (the setup dialog and printing) and "Close". The
// mouse wheel over the picture scrolls it by 10 pixels a notch.
//
// "Go" takes the edit's number as the current page even when it is outside the album: the
// error "Page index out of range!" is shown and "Previous" and "Next" go on from it. Text
// that is no number leaves the page as it was.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolBar;

namespace folivo::lang {
class TxlmController;
}

namespace folivo::editor {

class TPrintManager;

class TfrmPrintPreview : public QDialog {
    Q_OBJECT
public:
    static constexpr int kZoomLevels = 5;
    // The sheet's height at a zoom level, 0..kZoomLevels-1.
    static int ZoomHeight(int level);

    explicit TfrmPrintPreview(TPrintManager& manager, QWidget* parent = nullptr);
    ~TfrmPrintPreview() override;

    // Raises "Page index out of range!" outside the album; otherwise renders and shows it.
    void ShowPage(int index);
    void Go();
    void Previous();
    void Next();
    void ZoomIn();
    void ZoomOut();
    void Print();

    int CurrentPage() const { return m_current; }
    int ZoomLevel() const { return m_zoom; }
    QLabel* PageImage() const { return m_image; }
    QLineEdit* PageEdit() const { return m_edtPage; }
    QLabel* PageLabel() const { return m_lblPage; }
    QScrollArea* ScrollBox() const { return m_scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page range behind the page number's (translated) caption.
    void ShowPageRange();
    // Runs a command of the tool bar; an error goes to an error box.
    void Command(const std::function<void()>& command);

    TPrintManager& m_manager;
    int m_current = 0;
    int m_zoom = 2;
    QToolBar* m_toolBar;
    QLabel* m_lblPage;
    QString m_pageCaption; // the page number's caption without the range
    QLineEdit* m_edtPage;
    QScrollArea* m_scroll;
    QLabel* m_image;
    lang::TxlmController* m_xlm = nullptr;
};

} // namespace folivo::editor
