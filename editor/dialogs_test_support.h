// Shared pieces of the dialog tests: fake resource sources and a way to act on the modal
// dialog that the next call opens.
#pragma once

#include "resources/image_source.h"
#include "resources/mask_manager.h"
#include "resources/source_registration.h"
#include "resources/theme.h"
#include "shell/messages.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace folivo::editor::testing {

// Any existing file decodes as a 120 x 60 red picture; other names fail.
class FakeImageSource : public resources::TCustomImageManager {
public:
    void LoadImage(const QString& name, QImage& bitmap) override {
        if (!QFileInfo(name).isFile())
            throw std::runtime_error("File not exists!");
        bitmap = QImage(120, 60, QImage::Format_RGB888);
        bitmap.fill(Qt::red);
    }
    void GetFilter(QString& filter) override {
        filter = QStringLiteral("All Images(*.jpg;)|*.jpg;|All Files|*.*||");
    }
};

// Masks "Heart" and "Oval": black left half, white right half.
class FakeMaskSource : public resources::TCustomMaskManager {
public:
    void LoadMask(const QString& name, QImage& bitmap) override {
        if (name != QLatin1String("Heart") && name != QLatin1String("Oval"))
            throw resources::MaskException(QStringLiteral("Mask %1 not exists!").arg(name));
        bitmap = QImage(20, 20, QImage::Format_RGB888);
        bitmap.fill(Qt::white);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x)
                bitmap.setPixelColor(x, y, Qt::black);
    }
    QString GetMaskFile(const QString& name) override { return name; }
    void GetMaskList(QStringList& names) override { names = {"Heart", "Oval"}; }
};

// Two themes; the front cover of each is a plain picture of its own colour.
class FakeThemeSource : public resources::TCustomThemeManager {
public:
    FakeThemeSource() {
        m_themes.push_back(
            {"Autumn", QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}")),
             "autumn.fvt"});
        m_themes.push_back(
            {"Winter", QUuid::fromString(QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}")),
             "winter.fvt"});
    }
    void GetThemeList(std::vector<const resources::TThemeInfo*>& list) override {
        list.clear();
        for (const resources::TThemeInfo& info : m_themes)
            list.push_back(&info);
    }
    void LoadThemeImage(const QString& id, const QString& name, QImage& bitmap) override {
        Loaded << id + QLatin1Char(' ') + name;
        bitmap = QImage(40, 50, QImage::Format_RGB888);
        bitmap.fill(id.startsWith(QLatin1String("{1111")) ? Qt::darkYellow : Qt::blue);
    }
    const resources::TThemeInfo& Theme(int i) const { return m_themes[i]; }
    QStringList Loaded;

private:
    std::vector<resources::TThemeInfo> m_themes;
};

// Installs the fake sources and switches message boxes off for one test.
class DialogTest : public ::testing::Test {
protected:
    // Runs action on the modal dialog the next call opens. The action must close it; a
    // dialog still open afterwards is cancelled so a failing test cannot hang.
    static void OnModal(std::function<void(QDialog*)> action) {
        QTimer::singleShot(0, qApp, [action = std::move(action)] {
            QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no modal dialog is open";
            action(dialog);
            if (dialog != nullptr && dialog->isVisible()) {
                ADD_FAILURE() << "the action left the dialog open";
                dialog->reject();
            }
        });
    }

    template <class T> static T* Child(QWidget* parent, const char* name) {
        T* child = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static void SetText(QWidget* dialog, const char* name, const QString& text) {
        QLineEdit* edit = Child<QLineEdit>(dialog, name);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    static void Click(QWidget* dialog, const char* name) {
        QTest::mouseClick(Child<QAbstractButton>(dialog, name), Qt::LeftButton);
    }

    FakeImageSource m_images;
    FakeMaskSource m_masks;
    FakeThemeSource m_themes;
    resources::TImageSourceRegistration m_imageSource{&m_images};
    resources::TMaskSourceRegistration m_maskSource{&m_masks};
    resources::TThemeSourceRegistration m_themeSource{&m_themes};
    shell::THeadlessAnswers m_answers;
};

} // namespace folivo::editor::testing
