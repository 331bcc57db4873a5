#include "icon.h"

#include <cmath>

#include "overlay.h"
#include "paint.h"
#include "scenery.h"

namespace {

constexpr int kSamples = 4;  // per side of a pixel: the floor's far planks would shimmer otherwise

// The room as the program sees it from its centre, eye level across the
// icon's middle: the far wall at distance kWallDistance, the floor one unit
// below the eye. Texture tiles span the world as the room's texture
// coordinates make them: a wall tile 2.5 units wide and 2 high, a floor tile 1.875.
class RoomView {
public:
    explicit RoomView(int size)
        : size_(size),
          focal_(kWallHalfHeight * size * kWallDistance),
          wall_(drawBrickWall(128)),
          floor_(drawPlankFloor(128)) {}

    Colour at(float x, float y) const {
        const float dx = (x - size_ / 2.0f) / focal_;
        const float dy = (y - size_ / 2.0f) / focal_;  // down is positive
        if (dy > 1.0f / kWallDistance) {
            const float depth = 1.0f / dy;
            return texel(floor_, dx * depth / 1.875f, depth / 1.875f);
        }
        if (dy >= -1.0f / kWallDistance) {
            return texel(wall_, dx * kWallDistance / 2.5f, (1.0f + dy * kWallDistance) / 2.0f);
        }
        return Colour{0.4f, 0.0f, 1.0f};  // the clear colour: the room has no ceiling
    }

private:
    static constexpr float kWallDistance = 15.0f;
    static constexpr float kWallHalfHeight = 0.14f;  // of the icon, from eye level

    static Colour texel(const Picture& tile, float u, float v) {
        const int x = static_cast<int>(std::floor((u - std::floor(u)) * tile.width()));
        const int y = static_cast<int>(std::floor((v - std::floor(v)) * tile.height()));
        return fromRgba(tile.at(x % tile.width(), y % tile.height()));
    }

    int size_;
    float focal_;
    Picture wall_;
    Picture floor_;
};

Colour supersampled(const RoomView& view, int x, int y) {
    Colour sum;
    for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
            const Colour c = view.at(x + (i + 0.5f) / kSamples, y + (j + 0.5f) / kSamples);
            sum = Colour{sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
    }
    return scale(sum, 1.0f / (kSamples * kSamples));
}

}  // namespace

Picture drawMaskingIcon(int size) {
    // The crosshair's ticks reach 60 overlay units; here they reach 42% of the
    // icon, and the strokes are thickened so that they survive a 48-pixel icon.
    const float unit = 0.42f * size / 60.0f;
    constexpr float kThicken = 2.5f;
    constexpr float kOutline = 2.0f;
    const float softness = 1.0f / unit;
    const RoomView view(size);
    Picture icon(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float distance = crosshairDistance((x + 0.5f - size / 2.0f) / unit,
                                                     (y + 0.5f - size / 2.0f) / unit) -
                                   kThicken;
            const float ink = clamp01(0.5f - distance / softness);
            const float shadow = clamp01(0.5f - (distance - kOutline) / softness);
            // scene x mask + crosshair, as the program composes its overlay
            const Colour scene = scale(supersampled(view, x, y), 1.0f - shadow);
            const Colour crosshair = scale(kCrosshairAmber, ink);
            icon.at(x, y) =
                toRgba(Colour{scene.r + crosshair.r, scene.g + crosshair.g, scene.b + crosshair.b});
        }
    }
    return icon;
}

Picture drawTextureIcon(int size) {
    const int side = size * 3 / 4;
    const int margin = (size - side) / 2;
    const Picture landscape = drawLandscape(side);
    Picture icon(size, size, Rgba{0, 0, 0, 255});
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            icon.at(margin + x, margin + y) = landscape.at(x, y);
        }
    }
    return icon;
}
