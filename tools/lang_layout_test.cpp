// Every window of both programs in every shipped language: no caption is cut off. The
// windows are the ones the translator's template opens (XLM_REGISTER_FORM), so a window added
// later is checked as well. With FOLIVO_GRAB_DIR set, each window is also saved there as
// "<language>-<class>.png" to be looked at.
#include "album/exe_format.h"
#include "lang/xlm_forms.h"
#include "lang/xlm_xml_filter.h"
#include "testing/required_program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

// Failures show the language file's name as text.
void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace folivo {
namespace {

// The texts of a window that do not fit the room their layout gave them.
QStringList CutTexts(QWidget& window) {
    QStringList cut;
    const auto check = [&](QWidget* widget, const QString& text, int needed) {
        if (!widget->isVisibleTo(&window) || text.isEmpty())
            return;
        if (widget->width() < needed)
            cut << QStringLiteral("%1 \"%2\": %3 < %4 pixels")
                       .arg(widget->objectName(), text)
                       .arg(widget->width())
                       .arg(needed);
    };
    for (QLabel* label : window.findChildren<QLabel*>())
        if (!label->wordWrap() && label->pixmap().isNull())
            check(label, label->text(), label->sizeHint().width());
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        // A push button's hint has a style minimum beyond its text; the text itself must fit.
        int needed = button->sizeHint().width();
        if (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)) {
            const QString text = QString(button->text()).remove(QLatin1Char('&'));
            needed =
                std::min(needed, button->fontMetrics().horizontalAdvance(text) + 8 +
                                     (button->icon().isNull() ? 0 : button->iconSize().width()));
        }
        check(button, button->text(), needed);
    }
    for (QGroupBox* group : window.findChildren<QGroupBox*>())
        check(group, group->title(), group->minimumSizeHint().width());
    return cut;
}

class ShippedLanguage : public ::testing::TestWithParam<QString> {};

TEST_P(ShippedLanguage, NoTextIsCutOff) {
    const QFileInfo file(GetParam());
    const bool player = file.completeBaseName() == QLatin1String(album::kPlayerLanguageName);
    // Without a font for the script, the captions would be measured in a fallback font that
    // shows boxes, and the check would pass on widths that mean nothing.
    const QString suffix = file.suffix().toUpper();
    if (suffix == QLatin1String("CHS") || suffix == QLatin1String("JPN")) {
        const auto script = suffix == QLatin1String("CHS") ? QFontDatabase::SimplifiedChinese
                                                           : QFontDatabase::Japanese;
        FOLIVO_NEED_PROGRAM(!QFontDatabase::families(script).isEmpty(),
                            "a font for " << suffix.toStdString() << " (fonts-noto-cjk)");
    }
    QTemporaryDir settings;
    QObject owner;
    {
        lang::TxlmXmlFilter filter(&owner);
        filter.LanguagePath = file.absolutePath();
        filter.ProgramFile = QDir(file.absolutePath()).filePath(file.completeBaseName());
        filter.SettingsFile = settings.filePath(QStringLiteral("LangManager.ini"));
        filter.SaveSettings = false;
        filter.SetLanguageExt(QLatin1Char('.') + file.suffix());
        filter.Loaded();
        ASSERT_TRUE(filter.HasDocument()) << file.filePath().toStdString();
        const QString grabs = qEnvironmentVariable("FOLIVO_GRAB_DIR");
        int windows = 0;
        for (const lang::TxlmFormFactory& form : lang::TxlmFormRegistry::All()) {
            if ((form.Programs & (player ? lang::kXlmPlayer : lang::kXlmEditor)) == 0)
                continue;
            std::unique_ptr<QWidget> window(form.Create(nullptr));
            window->show();
            QApplication::processEvents();
            ++windows;
            const QString name = QString::fromLatin1(window->metaObject()->className())
                                     .section(QStringLiteral("::"), -1);
            // Every page of every tab widget and of every other page stack (a wizard's
            // steps), each in turn.
            QList<std::pair<QWidget*, int>> pages = {{nullptr, 0}};
            for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
                for (int i = 1; i < tabs->count(); ++i)
                    pages.append({tabs, i});
            for (QStackedWidget* stack : window->findChildren<QStackedWidget*>())
                if (!qobject_cast<QTabWidget*>(stack->parentWidget()))
                    for (int i = 1; i < stack->count(); ++i)
                        pages.append({stack, i});
            for (const auto& [pager, index] : pages) {
                if (auto* tabs = qobject_cast<QTabWidget*>(pager))
                    tabs->setCurrentIndex(index);
                else if (auto* stack = qobject_cast<QStackedWidget*>(pager))
                    stack->setCurrentIndex(index);
                QApplication::processEvents();
                const QString shown = name + (pager ? QStringLiteral("-%1").arg(index) : QString());
                const QStringList cut = CutTexts(*window);
                EXPECT_TRUE(cut.isEmpty())
                    << file.fileName().toStdString() << " " << shown.toStdString() << ": "
                    << cut.join(QStringLiteral("; ")).toStdString();
                if (!grabs.isEmpty())
                    window->grab().save(
                        QDir(grabs).filePath(file.suffix() + QLatin1Char('-') +
                                             (player ? QStringLiteral("player-") : QString()) +
                                             shown + QStringLiteral(".png")));
            }
        }
        EXPECT_GT(windows, 0);
    }
}

QStringList ShippedFiles() {
    return QDir(QStringLiteral(FOLIVO_LANG_DIR))
        .entryList({QStringLiteral("Folivo.*"), QStringLiteral("FVPlayer.*")}, QDir::Files,
                   QDir::Name);
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedLanguage, ::testing::ValuesIn([] {
                             std::vector<QString> files;
                             for (const QString& name : ShippedFiles())
                                 files.push_back(
                                     QDir(QStringLiteral(FOLIVO_LANG_DIR)).filePath(name));
                             return files;
                         }()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return QFileInfo(info.param)
                                 .fileName()
                                 .replace(QLatin1Char('.'), QLatin1Char('_'))
                                 .toStdString();
                         });

} // namespace
} // namespace folivo
