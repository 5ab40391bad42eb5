// The player's about box uses the link label of the page widgets.
#pragma once

#include "pages/link_label.h"

namespace folivo::player {
using folivo::pages::TLinkLabel;
} // namespace folivo::player
