// The process-wide resources the item views reach: masks and the wave-sound player. By
// default they go to the process's mask source and TWavePlayer; tests replace them.
//
// Threading: user-interface thread only.
#pragma once

#include <QImage>
#include <QString>
#include <functional>

namespace folivo::pages {

struct TPageServices {
    // Cuts picture out through the named mask over background (same size); picture holds
    // the result. Throws when the mask cannot be loaded.
    std::function<void(QImage& picture, QImage& background, const QString& maskName)> ApplyMask;
    // Starts a sound file asynchronously and looping, in place of any playing one.
    std::function<void(const QString& fileName)> PlayLoopingSound;
    // Stops whatever wave sound is playing.
    std::function<void()> StopSound;
};

TPageServices& PageServices();
// Back to the process's sources.
void ResetPageServices();

// Keeps the services as they were at construction and puts them back on destruction, so
// hooks set for a test or a render end with it.
class TPageServicesScope {
public:
    TPageServicesScope() : m_saved(PageServices()) {}
    ~TPageServicesScope() { PageServices() = m_saved; }
    TPageServicesScope(const TPageServicesScope&) = delete;
    TPageServicesScope& operator=(const TPageServicesScope&) = delete;

private:
    TPageServices m_saved;
};

} // namespace folivo::pages
