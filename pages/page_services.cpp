/*
 * Holds one process-wide set of replaceable functions, built on first use, through which callers
 * reach the mask loader and the wave player.
 */
#include "pages/page_services.h"

#include "resources/mask_manager.h"
#include "resources/sound.h"

namespace folivo::pages {

namespace {
TPageServices DefaultServices() {
    TPageServices services;
    services.ApplyMask = [](QImage& picture, QImage& background, const QString& maskName) {
        folivo::resources::TMaskLoader().Apply(picture, background, maskName);
    };
    services.PlayLoopingSound = [](const QString& fileName) {
        folivo::resources::TWavePlayer::Instance().Play(fileName, true, false);
    };
    services.StopSound = [] { folivo::resources::TWavePlayer::Instance().Stop(); };
    return services;
}
} // namespace

TPageServices& PageServices() {
    static TPageServices services = DefaultServices();
    return services;
}

void ResetPageServices() {
    // Assigns into the existing object, so references already obtained from PageServices() stay
    // valid and see the defaults.
    PageServices() = DefaultServices();
}

} // namespace folivo::pages
