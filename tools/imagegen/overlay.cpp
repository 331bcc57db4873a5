/*
 * Builds the crosshair from one signed distance, negative inside a stroke and positive outside.
 * drawCrosshair maps each texel's centre into the 640 x 480 space, measures there once and derives
 * both images from that value, so the mask's hole and the amber ink stay aligned.
 */
#include "overlay.h"

#include <algorithm>
#include <cmath>

#include "paint.h"

namespace {

// The overlay is stretched over a 640 x 480 space, so the shapes are drawn in
// that space and stay round on a 4:3 screen.
constexpr float kOverlayWidth = 640.0f;
constexpr float kOverlayHeight = 480.0f;

float segmentDistance(float x, float y, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    // Clamping t measures from the nearer end beyond the segment, which rounds the caps. The two
    // ends must differ, or this divides by zero.
    const float t = clamp01(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy));
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

}  // namespace

float crosshairDistance(float x, float y) {
    constexpr float kRing = 40.0f;
    constexpr float kStroke = 1.5f;
    constexpr float kTickStart = 14.0f;
    constexpr float kTickEnd = 60.0f;
    const float radius = std::hypot(x, y);
    float distance = std::abs(radius - kRing) - kStroke;
    // The minimum unites the shapes: at (50, 0) the ring gives 8.5 but the right tick -1.5, so the
    // point is inside.
    distance = std::min(distance, radius - 3.0f);
    distance = std::min(distance, segmentDistance(x, y, kTickStart, 0, kTickEnd, 0) - kStroke);
    distance = std::min(distance, segmentDistance(x, y, -kTickStart, 0, -kTickEnd, 0) - kStroke);
    distance = std::min(distance, segmentDistance(x, y, 0, kTickStart, 0, kTickEnd) - kStroke);
    distance = std::min(distance, segmentDistance(x, y, 0, -kTickStart, 0, -kTickEnd) - kStroke);
    return distance;
}

CrosshairPair drawCrosshair(int size) {
    constexpr float kOutline = 2.0f;   // dark rim that keeps the crosshair legible on bright walls
    constexpr float kSoftness = 1.5f;  // about one screen texel, for smooth edges
    CrosshairPair pair{Picture(size, size), Picture(size, size)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float overlayX = (x + 0.5f) * kOverlayWidth / size - kOverlayWidth / 2;
            const float overlayY = (y + 0.5f) * kOverlayHeight / size - kOverlayHeight / 2;
            const float distance = crosshairDistance(overlayX, overlayY);
            // Ink falls from 1 at distance -0.75 to 0 at 0.75. The shadow's ramp runs from 1.25 to
            // 2.75, so the mask is fully black wherever there is ink.
            const float ink = clamp01(0.5f - distance / kSoftness);
            const float shadow = clamp01(0.5f - (distance - kOutline) / kSoftness);
            pair.mask.at(x, y) = toRgba(scale(Colour{1, 1, 1}, 1.0f - shadow));
            pair.colour.at(x, y) = toRgba(scale(kCrosshairAmber, ink));
        }
    }
    return pair;
}
