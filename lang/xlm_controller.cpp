/*
 * Replaces the texts and font of a window with those of the current language. Translate() visits
 * the owner and its named descendants, reads each listed property, looks it up by section, object
 * name and property, and writes the result back. The text on display serves as the default, so a
 * missing entry leaves it standing. Reading and writing share one mapping from description names
 * to Qt properties. Loaded() registers the controller and the destructor unregisters it, so the
 * system must outlive it.
 */
#include "lang/xlm_controller.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>

namespace folivo::lang {
namespace {

// Example: "folivo::TfrmMain" gives "TfrmMain". A class without Q_OBJECT reports the name of its
// nearest base that has it.
QString ClassSection(const QObject* owner) {
    QString name = QString::fromLatin1(owner->metaObject()->className());
    const int cut = name.lastIndexOf(QLatin1String("::"));
    return cut >= 0 ? name.mid(cut + 2) : name;
}

// The Qt property a description name stands for on this object.
QByteArray QtPropertyFor(const QObject* object, const QString& property) {
    if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        if (auto* w = qobject_cast<const QWidget*>(object)) {
            // A docked QDockWidget is not a window of its own, yet its caption is still
            // windowTitle, hence the separate test.
            if (w->isWindow() || qobject_cast<const QDockWidget*>(w))
                return "windowTitle";
            if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QMenu*>(w))
                return "title";
        }
        // Editors show what the user typed, not a caption.
        if (qobject_cast<const QLineEdit*>(object) ||
            qobject_cast<const QAbstractSpinBox*>(object) ||
            qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object))
            return {};
        return "text";
    }
    if (property.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0)
        return "toolTip";
    // Other names go through unchanged and must match the Qt property exactly, case included.
    return property.toLatin1();
}

// Keeps a window from repainting while its texts change; restores the old state on exit.
class RedrawLock {
public:
    // An owner that is not a widget gives a null pointer, and both ends of the lock then do
    // nothing.
    explicit RedrawLock(QObject* owner) : m_widget(qobject_cast<QWidget*>(owner)) {
        if (m_widget) {
            // Remembering the state keeps a window frozen if its caller had already switched
            // updates off.
            m_wasEnabled = m_widget->updatesEnabled();
            m_widget->setUpdatesEnabled(false);
        }
    }
    ~RedrawLock() {
        if (m_widget)
            m_widget->setUpdatesEnabled(m_wasEnabled);
    }
    // A copy would restore the state a second time, perhaps while the first lock is still meant to
    // hold.
    RedrawLock(const RedrawLock&) = delete;
    RedrawLock& operator=(const RedrawLock&) = delete;

private:
    QWidget* m_widget;
    bool m_wasEnabled = true;
};

} // namespace

TxlmController::TxlmController(QObject* owner, TxlmSystem& system)
    : QObject(nullptr), m_system(system), m_owner(owner) {
    if (!owner)
        throw TxlmException(
            QStringLiteral("Can not create the Language Controller without owner!"));
    // Runs before setParent(), so the new controller can't find itself. Direct children alone are
    // searched; a nested widget may have its own controller.
    if (!owner->findChildren<TxlmController*>(Qt::FindDirectChildrenOnly).isEmpty())
        throw TxlmException(
            QStringLiteral("Can not create more than one Language Controller on the container!"));
    setParent(owner);
    setObjectName(QStringLiteral("xlmController"));
    // metaObject() is virtual, so a controller created inside a base-class constructor takes that
    // base's name as its section.
    m_section = ClassSection(owner);
}

TxlmController::~TxlmController() {
    // Also runs when Loaded() was never called, so the client may be one the system doesn't know.
    m_system.UnregisterClient(this);
}

void TxlmController::Loaded() {
    m_system.RegisterClient(this);
}

void TxlmController::Translate() {
    // A negative index means that no language is loaded; neither event fires then.
    if (!Active || m_system.GetLanguageIndex() < 0)
        return;
    if (OnLanguageChanging)
        OnLanguageChanging(this);
    {
        // The inner scope ends the lock before OnLanguageChanged, so that handler runs with the
        // window's update state restored.
        RedrawLock lock(m_owner);
        TranslateFont();
        TranslateComponent(m_owner, QStringLiteral("self"));
        // Descends through all levels, and is taken after OnLanguageChanging, so named controls
        // created by that handler are translated too.
        const QList<QObject*> components = m_owner->findChildren<QObject*>();
        for (QObject* component : components) {
            const QString name = component->objectName();
            // Unnamed objects and Qt's own internals (viewports, scroll bars) carry no texts
            // of ours.
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || component == this)
                continue;
            TranslateComponent(component, name);
        }
    }
    if (OnLanguageChanged)
        OnLanguageChanged(this);
}

// Starts from the window's present font, so values the language doesn't give stay the same. Child
// widgets without a font of their own inherit the result.
void TxlmController::TranslateFont() {
    auto* widget = qobject_cast<QWidget*>(m_owner);
    if (!widget)
        return;
    TGeneralInfo info;
    info.Language = QStringLiteral("<Unknown Language>");
    QFont font = widget->font();
    info.FontName = font.family();
    // pointSize() is -1 for a font sized in pixels. If the language names no size, the test below
    // skips it and the pixel size survives.
    info.FontSize = font.pointSize();
    m_system.GetGeneralInfo(info);
    // A language may name a font this system lacks; the window's own font serves then.
    if (!info.FontName.isEmpty() && QFontDatabase::hasFamily(info.FontName))
        font.setFamily(info.FontName);
    if (info.FontSize > 0)
        font.setPointSize(info.FontSize);
    widget->setFont(font);
}

// An ignored name skips all properties of the object. The window itself goes by "self", so that
// name in IgnoreControls protects its title.
void TxlmController::TranslateComponent(QObject* component, const QString& name) {
    for (const QString& ignored : IgnoreControls)
        if (ignored.compare(name, Qt::CaseInsensitive) == 0)
            return;
    for (const QString& property : StringProperties) {
        QString value;
        // The present text is passed as the default, so after a switch a missing entry shows the
        // previous language's text, not the one from the source code.
        if (ReadText(component, property, value))
            WriteText(component, property, TranslateProperty(name, property, value));
    }
    for (const QString& property : StringsProperties) {
        QStringList lines;
        if (!ReadLines(component, property, lines))
            continue;
        // Each line has its own key: a list of three asks for "Items[0]", "Items[1]" and
        // "Items[2]".
        for (int j = 0; j < lines.size(); ++j)
            lines[j] = TranslateProperty(
                name, property + QLatin1Char('[') + QString::number(j) + QLatin1Char(']'),
                lines[j]);
        WriteLines(component, property, lines);
    }
}

QString TxlmController::TranslateProperty(const QString& component, const QString& property,
                                          const QString& def) {
    return m_system.TranslateProperty(m_section, component, property, def);
}

QString TxlmController::GetMessage(const QString& identifier, const QString& def) {
    return m_system.GetMessage(m_section, identifier, def);
}

QString TxlmController::FormatMessage(const QString& identifier, const QString& defFormat,
                                      const QVariantList& args) {
    return m_system.FormatMessage(m_section, identifier, defFormat, args);
}

// Acts as the gate for WriteText(): objects without the property, and properties that are
// read-only or not a QString, are passed over. Declared properties alone are found, not dynamic
// ones.
bool TxlmController::ReadText(const QObject* object, const QString& property, QString& value) {
    const QByteArray name = QtPropertyFor(object, property);
    if (name.isEmpty())
        return false;
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(name.constData());
    if (index < 0)
        return false;
    const QMetaProperty prop = meta->property(index);
    if (prop.metaType().id() != QMetaType::QString || !prop.isWritable())
        return false;
    value = prop.read(object).toString();
    return true;
}

bool TxlmController::WriteText(QObject* object, const QString& property, const QString& value) {
    const QByteArray name = QtPropertyFor(object, property);
    if (name.isEmpty())
        return false;
    // setProperty() with an undeclared name would add a dynamic property and return false, so call
    // ReadText() first to learn whether the property exists.
    return object->setProperty(name.constData(), value);
}

bool TxlmController::ReadLines(const QObject* object, const QString& property, QStringList& lines) {
    // Neither widget offers its lines as a Qt property, so they are read one by one. Other objects
    // fall through to the QStringList lookup.
    if (property.compare(QLatin1String("Items"), Qt::CaseInsensitive) == 0) {
        if (auto* combo = qobject_cast<const QComboBox*>(object)) {
            lines.clear();
            for (int i = 0; i < combo->count(); ++i)
                lines << combo->itemText(i);
            return true;
        }
        if (auto* list = qobject_cast<const QListWidget*>(object)) {
            lines.clear();
            for (int i = 0; i < list->count(); ++i)
                lines << list->item(i)->text();
            return true;
        }
    }
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(property.toLatin1().constData());
    if (index < 0 || meta->property(index).metaType().id() != QMetaType::QStringList)
        return false;
    lines = meta->property(index).read(object).toStringList();
    return true;
}

bool TxlmController::WriteLines(QObject* object, const QString& property,
                                const QStringList& lines) {
    if (property.compare(QLatin1String("Items"), Qt::CaseInsensitive) == 0) {
        if (auto* combo = qobject_cast<QComboBox*>(object)) {
            // Texts change in place, which keeps the selection and the items' data. The shorter
            // side sets the limit: two lines for three items leave the third as it is.
            for (int i = 0; i < combo->count() && i < lines.size(); ++i)
                combo->setItemText(i, lines[i]);
            return true;
        }
        if (auto* list = qobject_cast<QListWidget*>(object)) {
            for (int i = 0; i < list->count() && i < lines.size(); ++i)
                list->item(i)->setText(lines[i]);
            return true;
        }
    }
    return object->setProperty(property.toLatin1().constData(), lines);
}

} // namespace folivo::lang
