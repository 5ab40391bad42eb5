// A model file reaching up into the widgets: the layer check must refuse it.
#include "album/rd_item.h"
#include "pages/photo_page.h"
