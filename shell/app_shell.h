// What the editor's and the player's start-up have in common: the process's picture, theme
// and mask sources, owned and registered while the program runs and unregistered before they
// are freed; one guard that turns a failed start into an error box naming the exception's
// class; and the name under which the user sees an exception.
//
// A program's loader derives from TAppShell, builds its sources and windows inside
// RunGuarded, and in its destructor frees its windows first, then calls ReleaseSources
// before anything the sources read from (an album database) goes.
//
// Threading: user-interface thread only.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace folivo::resources {
class TCustomImageManager;
class TCustomMaskManager;
class TCustomThemeManager;
} // namespace folivo::resources

namespace folivo::shell {

// The class name the user sees for an exception: the project's exception classes by their
// own names (ThemeException, AlbumManagerException, ...), anything else "Exception".
QString ExceptionClassName(const std::exception& error);
// Names an exception class of a layer above the shell for ExceptionClassName (a class derived
// from another named one is added after it, so it is matched first). Returns true, so that a
// namespace-scope constant beside the class can register it during static initialisation.
bool AddExceptionClassName(bool (*matches)(const std::exception&), const char* name);

class TAppShell {
public:
    TAppShell();
    virtual ~TAppShell();
    TAppShell(const TAppShell&) = delete;
    TAppShell& operator=(const TAppShell&) = delete;

    // The text of the last start-up error shown ("ClassName:\r\nmessage"), empty when none.
    const QString& LastError() const { return m_lastError; }

protected:
    // Each takes the source and makes it the process's one until ReleaseSources.
    void UseImageSource(std::unique_ptr<resources::TCustomImageManager> source);
    void UseThemeSource(std::unique_ptr<resources::TCustomThemeManager> source);
    void UseMaskSource(std::unique_ptr<resources::TCustomMaskManager> source);
    // Unregisters and frees the sources: masks, themes, then pictures.
    void ReleaseSources();

    // Runs start. An exception from it runs abandon (free what was half built), is shown in
    // an error box as "ClassName:\r\nmessage", kept as LastError, and gives false.
    bool RunGuarded(const std::function<void()>& start, const std::function<void()>& abandon);

private:
    struct TSources;
    std::unique_ptr<TSources> m_sources;
    QString m_lastError;
};

} // namespace folivo::shell
