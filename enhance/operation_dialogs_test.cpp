/*
 * Drives the resize, rotate, flip and deformation dialogs through their child widgets, first alone
 * and then from the main window's actions. The form tests set a control and compare the edits, the
 * request or the preview, while m_answers collects the error messages. The run test answers each
 * modal dialog from a timer and then checks the picture, undo entry, progress and title. Its cases
 * share one window, so each operation starts from the result of the one before.
 */
#include "enhance/deformation_dialog.h"
#include "enhance/flip_dialog.h"
#include "enhance/pixel_access.h"
#include "enhance/pixmend_window.h"
#include "enhance/progress_panel.h"
#include "enhance/resize_dialog.h"
#include "enhance/rotate_dialog.h"
#include "enhance/window_test_support.h"
#include "shell/messages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace folivo::enhance {
namespace {

using shell::TMessageKind;

using fixtures::Pattern;

template <class T> T* Child(QWidget* form, const char* name) {
    // Controls are found by object name, so renaming one in a dialog breaks these tests; the
    // failure then prints the name looked for.
    T* child = form->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QStringList Edits(QWidget* form) {
    QStringList texts;
    // The order must match the Expected lists of the resize test, which are compared position by
    // position.
    for (const char* name :
         {"edtWidth", "edtHeight", "edtRatio", "edtWidthPercent", "edtHeightPercent"})
        texts << Child<QLineEdit>(form, name)->text();
    return texts;
}

// Answers the next modal dialog: answer gets it once it is on screen.
void WhenDialogOpens(const std::function<void(QWidget*)>& answer) {
    // The dialog's event loop blocks the caller, so the answer has to be queued beforehand; the
    // zero timer then fires inside that loop. answer is copied because the timer outlives this
    // call, and it gets null when no modal dialog is open.
    QTimer::singleShot(0, [answer] { answer(QApplication::activeModalWidget()); });
}

class OperationFormsTest : public testing::Test {
protected:
    QStringList Errors() const { return m_answers.Texts(TMessageKind::mkError); }
    // GoogleTest builds a new fixture for each test, but within one test the messages add up over
    // all forms.
    shell::THeadlessAnswers m_answers;
};

TEST_F(OperationFormsTest, ResizeEditsFollowTheLockAndTheSynchronBox) {
    struct Case {
        const char* Edit;
        const char* Text;
        bool Aspect;
        QStringList Expected; // width, height, ratio, width %, height %
    };
    // With the lock on, height 202 is 202 / 101 = 200 %, so the width becomes 402; with it off the
    // width stays 201. Ratio 2 keeps the width and gives height 201 / 2 = 100.5, rounded to 100,
    // which shows as 99 %.
    const Case cases[] = {
        // 201 x 101 at 50 %: 100.5 and 50.5 round to the even neighbours.
        {"edtWidthPercent", "50", true, {"100", "50", "1.99009900990099", "50", "50"}},
        {"edtHeight", "202", false, {"201", "202", "1.99009900990099", "100", "200"}},
        {"edtHeight", "202", true, {"402", "202", "1.99009900990099", "200", "200"}},
        {"edtWidth", "402", true, {"402", "202", "1.99009900990099", "200", "200"}},
        {"edtRatio", "2", false, {"201", "100", "2", "100", "99"}},
        {"edtWidth", "abc", true, {"abc", "101", "1.99009900990099", "100", "100"}},
    };
    for (const Case& c : cases) {
        // A new form for each case, so no edit carries over. The third value selects the Mitchell
        // filter, as the next check shows.
        TResizeForm form({201, 101, 6}, nullptr);
        EXPECT_EQ(Child<QComboBox>(&form, "cboFilter")->currentText(), "MitchellFilter");
        EXPECT_EQ(Edits(&form), (QStringList{"201", "101", "1.99009900990099", "100", "100"}));
        Child<QCheckBox>(&form, "chkAspect")->setChecked(c.Aspect);
        // setText emits textChanged but not textEdited, so the form has to react to the former for
        // these cases to pass.
        Child<QLineEdit>(&form, c.Edit)->setText(QLatin1String(c.Text));
        EXPECT_EQ(Edits(&form), c.Expected) << c.Edit << " " << c.Text;
    }
    // Only the "abc" case may report, and only once; the number cases must stay silent.
    EXPECT_EQ(Errors(), QStringList{"'abc' is not a valid integer value"});
}

TEST_F(OperationFormsTest, ResizeRefusesEmptyAndHugeSizesAndStaysOpen) {
    // Zero and a negative width fall below the minimum of 1. With the aspect lock on, 30000 makes
    // the height 30000 too: 900 million pixels against a limit of 200 million.
    for (const char* width : {"0", "-5", "30000"}) {
        TResizeForm form({100, 100, 6}, nullptr);
        form.show();
        Child<QLineEdit>(&form, "edtWidth")->setText(QLatin1String(width));
        // click() runs its handlers before it returns, so the visibility check sees the outcome at
        // once.
        form.OkButton()->click();
        EXPECT_TRUE(form.isVisible()) << width;
        EXPECT_TRUE(Errors().last().contains("cannot be made")) << Errors().last().toStdString();
    }
}

TEST_F(OperationFormsTest, PreviewsOfSmallPicturesSitInTheMiddle) {
    const QImage small = Pattern(50, 30);
    TFlipForm flip({small}, nullptr);
    EXPECT_EQ(flip.PreviewResult().size(), QSize(150, 150));
    // Centred in 150 x 150, the 50 x 30 picture starts at x (150 - 50) / 2 = 50 and y (150 - 30) /
    // 2 = 60.
    EXPECT_EQ(flip.PreviewResult().copy(50, 60, 50, 30), small);
    Child<QPushButton>(&flip, "btnMirror")->click();
    EXPECT_EQ(flip.PreviewResult().copy(50, 60, 50, 30), small.mirrored(true, false));
    Child<QPushButton>(&flip, "btnMirror")->click(); // twice cancels
    Child<QPushButton>(&flip, "btnFlip")->click();
    EXPECT_EQ(flip.Request().Mirror, false);
    EXPECT_EQ(flip.Request().Flip, true);
    EXPECT_EQ(flip.PreviewResult().copy(50, 60, 50, 30), small.mirrored(false, true));

    TRotateRequest request{small, 45, true, 25, 15, 0x0000FF};
    TRotateForm rotate(request, nullptr);
    EXPECT_GT(rotate.PreviewResult().width(), 150); // the enlarged canvas of the preview
    Child<QRadioButton>(&rotate, "rbFixed90")->click();
    EXPECT_EQ(Child<QLineEdit>(&rotate, "edtDegrees")->text(), "90");
    EXPECT_EQ(rotate.Request().Angle, 90);
    // At 90 degrees the preview is back to its plain 150 x 150 canvas, unlike the 45 degree one
    // above.
    EXPECT_EQ(rotate.PreviewResult().size(), QSize(150, 150));
    rotate.AskColour = [](const QColor&) { return QColor(1, 2, 3); };
    Child<QPushButton>(&rotate, "btnColor")->click();
    // Red sits in the low byte: QColor(1, 2, 3) becomes 3 << 16 | 2 << 8 | 1 = 0x030201.
    EXPECT_EQ(rotate.Request().Colour, 0x030201u);
    Child<QLineEdit>(&rotate, "edtCenterX")->setText("x");
    // Text that is no number is reported and leaves the last valid value in the request.
    EXPECT_EQ(rotate.Request().CenterX, 25);
    EXPECT_EQ(Errors(), QStringList{"'x' is not a valid integer value"});
}

TEST_F(OperationFormsTest, ThresholdEditsGoThroughTheirTrackBars) {
    TDeformationForm form({Pattern(40, 40)}, nullptr);
    EXPECT_TRUE(Child<QRadioButton>(&form, "rbSpray")->isChecked());
    EXPECT_EQ(form.PreviewResult().pixel(149, 0), qRgb(0, 0, 0)); // spray 0: black last column
    auto* edit = Child<QLineEdit>(&form, "edtSpray");
    edit->setText("300");
    // The slider stops 300 at 256, and the edit is then rewritten from the slider.
    EXPECT_EQ(Child<QSlider>(&form, "tbSpray")->value(), 256);
    EXPECT_EQ(edit->text(), "256");
    EXPECT_EQ(form.Request().SprayThreshold, 256);
    edit->setText("1x");
    // "1x" cannot be read as a number, so the threshold stays at the 256 set before.
    EXPECT_EQ(form.Request().SprayThreshold, 256);
    Child<QRadioButton>(&form, "rbSinus")->click();
    Child<QSlider>(&form, "tbHAmp")->setValue(30);
    EXPECT_EQ(form.Request().Effect, deSinus);
    EXPECT_EQ(form.Request().HAmp, 30);
    EXPECT_EQ(Errors(), QStringList{"'1x' is not a valid integer value"});
}

class OperationRunTest : public OperationFormsTest {
protected:
    OperationRunTest() : m_form(nullptr, m_program.path()) {
        m_form.SetSourceImage(m_program.filePath("photo.bmp"), Pattern(201, 101));
    }
    // Declared before m_form because members are built in this order and the form needs the path.
    // Destruction runs backwards, so the form is gone before the folder is removed.
    QTemporaryDir m_program;
    TMainForm m_form;
};

TEST_F(OperationRunTest, EachOperationAddsItsUndoEntryAndEmptiesTheProgress) {
    struct Case {
        const char* Action;
        std::function<void(QWidget*)> Answer;
        QString Name;
        QSize Size;
    };
    // The sizes chain: 201 x 101 at 50 % gives 100 x 50, the quarter turn makes it 50 x 100, and
    // flip and deformation keep that.
    const Case cases[] = {
        {"Act_Resize",
         [](QWidget* form) {
             Child<QLineEdit>(form, "edtWidthPercent")->setText("50");
             Child<QComboBox>(form, "cboFilter")->setCurrentIndex(3);
         },
         "Resize",
         {100, 50}},
        {"Act_Rotate",
         [](QWidget* form) { Child<QRadioButton>(form, "rbFixed90")->click(); },
         "Rotate",
         {50, 100}},
        {"Act_Flip",
         [](QWidget* form) { Child<QPushButton>(form, "btnFlip")->click(); },
         "Flip",
         {50, 100}},
        {"Act_Deformation",
         [](QWidget* form) {
             Child<QRadioButton>(form, "rbSand")->click();
             Child<QLineEdit>(form, "edtSand")->setText("10");
         },
         "Deformation",
         {50, 100}},
    };
    // The picture set in the constructor is the first entry, "Original".
    int entries = 1;
    for (const Case& c : cases) {
        // A copy, not a reference: trigger() replaces the manager's working picture, and the later
        // comparisons need the old pixels.
        const QImage before = m_form.ImageManager().WorkingImage();
        // Queued before trigger(), which returns only after the dialog has closed; c is therefore
        // still alive when the lambda runs. ASSERT_NE leaves only the lambda.
        WhenDialogOpens([&c](QWidget* form) {
            ASSERT_NE(form, nullptr);
            c.Answer(form);
            Child<QPushButton>(form, "btnOk")->click();
        });
        m_form.Action(c.Action)->trigger();
        const QImage& after = m_form.ImageManager().WorkingImage();
        EXPECT_EQ(after.size(), c.Size) << c.Action;
        EXPECT_EQ(m_form.ImageManager().UndoName(), c.Name);
        EXPECT_EQ(m_form.ImageManager().UndoList().Count(), ++entries);
        // RunOperation ends with a report of 0, 0, 0, which must have reached the bar.
        EXPECT_EQ(m_form.ProgressPanel()->Bar()->maximum(), 0);
        EXPECT_TRUE(m_form.windowTitle().endsWith(" *]"));
        if (c.Name == "Flip") {
            EXPECT_EQ(after, before.mirrored(false, true));
        } else if (c.Name == "Deformation") {
            // Sand 10 moves each pixel by one n in -5 .. 4; the typed threshold must arrive.
            EXPECT_NE(after, before);
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x) {
                    // qGray is (11 r + 16 g + 5 b) / 32 and the weights add up to 32, so the same
                    // n on all three channels moves the grey by exactly n; a channel stopped at 0
                    // or 255 moves less.
                    const int n = qGray(after.pixel(x, y)) - qGray(before.pixel(x, y));
                    EXPECT_TRUE(n >= -5 && n <= 4) << x << "," << y << " moved by " << n;
                }
        }
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

} // namespace
} // namespace folivo::enhance
