// Pictures of how the room is put together, drawn from its own images.
#pragma once

#include "picture.h"

// The room seen from above, the eye's first line of sight pointing up the
// page: the floor image tiled 16 times each way, as its texture coordinates
// repeat it (blue lines mark where each copy begins), framed by the walls; the eye at the start
// (the room's centre, white) and at the walking bound (2 units short of the facing wall, yellow),
// each with the wedge that it sees.
Picture drawRoomPlan(const Picture& floor, const Picture& wall);

// One wall as its texture coordinates lay the wall image on it: 12 times
// along its 30 units (blue lines mark where each copy begins), once over its
// 2 units of height.
Picture drawWallStrip(const Picture& wall);

// Every texel drawn as a square of `factor` x `factor` pixels.
Picture enlarged(const Picture& picture, int factor);
