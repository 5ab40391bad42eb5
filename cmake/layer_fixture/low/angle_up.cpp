/*
 * Passes on High()'s result; the declaration of High() has to arrive through low/angle_up.h, the
 * sole include.
 */
#include "low/angle_up.h"
int AngleUp() {
    return High();
}
