/*
 * Owns the picture, theme and mask sources together with their registrations, and turns a failed
 * start into a message that names the exception. The Use methods and ReleaseSources share one
 * rule: a registration ends while its source is still alive. RunGuarded takes the class name from
 * ExceptionClassName, which asks the added classes first and the fixed table after them.
 */
#include "shell/app_shell.h"

#include "album/album_file.h"
#include "album/album_types.h"
#include "lang/xlm_system.h"
#include "leafdb/data_process.h"
#include "leafdb/leafdb_error.h"
#include "resources/image_error.h"
#include "resources/source_registration.h"
#include "shell/app_icons.h"
#include "shell/messages.h"

#include <QApplication>
#include <vector>

namespace folivo::shell {

namespace {

// The pointer form of dynamic_cast gives nullptr instead of throwing. It also matches classes
// derived from TException, so the order of the tests decides which name is found.
template <class TException> bool Is(const std::exception& error) {
    return dynamic_cast<const TException*>(&error) != nullptr;
}

struct TNamedException {
    bool (*Matches)(const std::exception&);
    const char* Name;
};

// Derived classes before their bases.
constexpr TNamedException kNamedExceptions[] = {
    {&Is<leafdb::EEncryptException>, "EEncryptException"},
    {&Is<leafdb::DataDecodeException>, "DataDecodeException"},
    {&Is<leafdb::LeafDBException>, "LeafDBException"},
    {&Is<lang::TxlmException>, "TxlmException"},
    {&Is<album::AlbumManagerException>, "AlbumManagerException"},
    {&Is<album::RowFormatException>, "RowFormatException"},
    {&Is<resources::ThemeException>, "ThemeException"},
    {&Is<resources::MaskException>, "MaskException"},
    {&Is<resources::ImageException>, "ImageException"},
};

// The classes of the layers above, added by AddExceptionClassName.
std::vector<TNamedException>& AddedExceptions() {
    // Made on the first call, so a constant in another source file can register its class during
    // static initialisation, whichever file is initialised first.
    static std::vector<TNamedException> added;
    return added;
}

} // namespace

bool AddExceptionClassName(bool (*matches)(const std::exception&), const char* name) {
    // Only the pointer to the name is stored, so it has to stay valid for the whole run, as a
    // string literal does.
    AddedExceptions().push_back({matches, name});
    return true;
}

QString ExceptionClassName(const std::exception& error) {
    const std::vector<TNamedException>& added = AddedExceptions();
    // Backwards, so the class added last wins over a base added before it.
    for (auto named = added.rbegin(); named != added.rend(); ++named) {
        if (named->Matches(error)) {
            return QString::fromLatin1(named->Name);
        }
    }
    for (const TNamedException& named : kNamedExceptions) {
        if (named.Matches(error)) {
            return QString::fromLatin1(named.Name);
        }
    }
    return QStringLiteral("Exception");
}

// Each registration is declared after its source, so plain member destruction, which runs in
// reverse, would also drop it first.
struct TAppShell::TSources {
    std::unique_ptr<resources::TCustomImageManager> Images;
    std::optional<resources::TImageSourceRegistration> ImageRegistration;
    std::unique_ptr<resources::TCustomThemeManager> Themes;
    std::optional<resources::TThemeSourceRegistration> ThemeRegistration;
    std::unique_ptr<resources::TCustomMaskManager> Masks;
    std::optional<resources::TMaskSourceRegistration> MaskRegistration;
};

TAppShell::TAppShell() : m_sources(std::make_unique<TSources>()) {
    QApplication::setWindowIcon(ApplicationIcon()); // every window of the program shows it
}

TAppShell::~TAppShell() {
    // Does nothing if a derived class has already released them, since resetting an empty pointer
    // or optional has no effect.
    ReleaseSources();
}

void TAppShell::UseImageSource(std::unique_ptr<resources::TCustomImageManager> source) {
    // The registration was given a plain pointer to the old source, and the assignment below frees
    // that source, so the registration has to go first.
    m_sources->ImageRegistration.reset();
    m_sources->Images = std::move(source);
    m_sources->ImageRegistration.emplace(m_sources->Images.get());
}

void TAppShell::UseThemeSource(std::unique_ptr<resources::TCustomThemeManager> source) {
    m_sources->ThemeRegistration.reset();
    m_sources->Themes = std::move(source);
    m_sources->ThemeRegistration.emplace(m_sources->Themes.get());
}

void TAppShell::UseMaskSource(std::unique_ptr<resources::TCustomMaskManager> source) {
    m_sources->MaskRegistration.reset();
    m_sources->Masks = std::move(source);
    m_sources->MaskRegistration.emplace(m_sources->Masks.get());
}

void TAppShell::ReleaseSources() {
    // Each registration goes before its source, the last registered first.
    m_sources->MaskRegistration.reset();
    m_sources->Masks.reset();
    m_sources->ThemeRegistration.reset();
    m_sources->Themes.reset();
    m_sources->ImageRegistration.reset();
    m_sources->Images.reset();
}

bool TAppShell::RunGuarded(const std::function<void()>& start,
                           const std::function<void()>& abandon) {
    try {
        start();
        return true;
    } catch (const std::exception& error) {
        m_lastError =
            ExceptionClassName(error) + QStringLiteral(":\r\n") + QString::fromUtf8(error.what());
        // The half-built parts are freed before the box opens. abandon must not throw: its
        // exception would leave RunGuarded and no box would be shown.
        abandon();
        ShowError(m_lastError);
        return false;
    }
}

} // namespace folivo::shell
