// The crosshair pair: the masking program multiplies the scene by the mask,
// then adds the colour image, so the mask is white where the scene shows and
// black under the crosshair, and the colour image is black everywhere else.
#pragma once

#include "picture.h"

struct CrosshairPair {
    Picture mask;
    Picture colour;
};

CrosshairPair drawCrosshair(int size);
