// The pictures of the room and of the viewer.
#pragma once

#include "picture.h"

// A meadow under a sky, with a sign that reads "TEXTURE": upright and
// left-to-right at a glance, so a flipped or mirrored load shows at once.
Picture drawLandscape(int size);

// Running-bond brickwork that tiles seamlessly in both directions.
Picture drawBrickWall(int size);

// Staggered wooden planks that tile seamlessly in both directions.
Picture drawPlankFloor(int size);
