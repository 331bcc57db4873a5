// The crosshair pair: the masking program multiplies the scene by the mask,
// then adds the colour image, so the mask is white where the scene shows and
// black under the crosshair, and the colour image is black everywhere else.
#pragma once

#include "paint.h"
#include "picture.h"

constexpr Colour kCrosshairAmber{1.0f, 0.80f, 0.18f};

struct CrosshairPair {
    Picture mask;
    Picture colour;
};

CrosshairPair drawCrosshair(int size);

// Signed distance, in overlay units (a 640 x 480 screen), from the crosshair's
// outline: a ring of radius 40 with four ticks out to 60 and a centre dot.
float crosshairDistance(float x, float y);
