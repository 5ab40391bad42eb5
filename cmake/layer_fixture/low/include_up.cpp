/*
 * Reaches from low into high with a direct include, then returns High()'s value, 2.
 */
#include "high/high.h"
int IncludeUp() {
    return High();
}
