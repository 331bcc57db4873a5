// The masking program, run as a person runs it: on a real X server, with real
// key presses, judged by the pixels on screen. Every image is a plain colour
// so that every expected pixel is one too.
#include <X11/keysym.h>

#include <map>

#include "desktop_test.h"

namespace {

constexpr Rgba kWall{200, 100, 50, 255};
constexpr Rgba kFloor{50, 150, 200, 255};
constexpr Rgba kSky{102, 0, 255, 255};  // the clear colour (0.4, 0, 1)
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kMaskBlock{128, 128, 128, 255};
constexpr Rgba kCrosshairBlock{40, 60, 80, 255};

// The overlay pair holds a block at the centre of the screen: the mask halves
// the scene there and the colour image adds to it. Elsewhere the mask is white
// and the colour image black, so the scene shows unchanged.
Picture centreBlock(Rgba block, Rgba around) {
    Picture picture(64, 64, around);
    picture.fillRect(28, 28, 36, 36, block);
    return picture;
}

std::map<std::string, Bytes> goodImages() {
    return {{"Wall.tga", encodeTga(Picture(8, 8, kWall), 24)},
            {"floor.tga", encodeTga(Picture(8, 8, kFloor), 24)},
            {"CrossHairMask.tga", encodeTga(centreBlock(kMaskBlock, kWhite), 24)},
            {"CrossHair.tga", encodeTga(centreBlock(kCrosshairBlock, kBlack), 24)}};
}

// scene x mask + crosshair, per channel, as GL's blending rounds it.
Rgba overlaid(Rgba scene) {
    auto channel = [](int s, int m, int c) {
        return static_cast<std::uint8_t>(std::min(255, (s * m + 127) / 255 + c));
    };
    return {channel(scene.r, kMaskBlock.r, kCrosshairBlock.r),
            channel(scene.g, kMaskBlock.g, kCrosshairBlock.g),
            channel(scene.b, kMaskBlock.b, kCrosshairBlock.b), 255};
}

Rgba greenOnly(Rgba colour) {
    return {0, colour.g, 0, 255};
}

// Where to look, in normalised device coordinates. From the room's centre
// (zoom 0) the far wall spans about -0.16 to 0.16 vertically.
struct Probe {
    const char* what;
    double x, y;
};
constexpr Probe kSkyProbe{"sky", -0.6, 0.6};
constexpr Probe kWallProbe{"wall", -0.6, 0.0};
constexpr Probe kFloorProbe{"floor", -0.6, -0.6};
constexpr Probe kCentreProbe{"crosshair", 0.0, 0.0};

class MaskingProgram : public DesktopTest {
protected:
    // Starts the program on the plain images and waits for its first frame.
    void start() {
        for (const auto& [name, bytes] : goodImages()) {
            writeImage(name, bytes);
        }
        program_ = launch(programPath("MASKING_PROGRAM", MASKING_BINARY));
        window_ = windowTitled("Masking");
        start_ = waitUntil([&](const Picture& p) { return showsStartView(p); });
    }

    Rgba at(const Picture& picture, const Probe& probe) const {
        const ScreenPoint point = fromNdc(window_, probe.x, probe.y);
        return picture.at(point.x, point.y);
    }

    ::testing::AssertionResult shows(const Picture& picture, const Probe& probe, Rgba expected) {
        return near(expected, at(picture, probe)) << " (" << probe.what << ")";
    }

    bool showsStartView(const Picture& p) {
        return shows(p, kSkyProbe, kSky) && shows(p, kWallProbe, kWall) &&
               shows(p, kFloorProbe, kFloor) && shows(p, kCentreProbe, overlaid(kWall));
    }

    template <typename Done>
    Picture waitUntil(Done done) {
        return waitForScreen(*client_, done);
    }

    Picture waitFor(const Picture& expected) {
        return waitUntil([&](const Picture& p) { return p == expected; });
    }

    void press(KeySym key, int times = 1) { client_->tap(window_.id, key, times); }

    std::unique_ptr<ProgramProcess> program_;
    WindowInfo window_;
    Picture start_;
};

TEST_F(MaskingProgram, StartsFullScreenInTheRoomWithTheOverlayComposed) {
    start();

    EXPECT_TRUE(shows(start_, kSkyProbe, kSky));
    EXPECT_TRUE(shows(start_, kWallProbe, kWall));
    EXPECT_TRUE(shows(start_, kFloorProbe, kFloor));
    EXPECT_TRUE(shows(start_, kCentreProbe, overlaid(kWall)));
    // Beside the block the mask is white and the colour image black.
    EXPECT_TRUE(shows(start_, Probe{"beside the crosshair", 0.3, 0.0}, kWall));
}

TEST_F(MaskingProgram, NightVisionLeavesOnlyGreenAndSpaceTwiceRestores) {
    start();

    press(XK_space);
    const Picture night = waitUntil([&](const Picture& p) { return shows(p, kSkyProbe, kBlack); });

    EXPECT_TRUE(shows(night, kSkyProbe, kBlack));
    EXPECT_TRUE(shows(night, kWallProbe, greenOnly(kWall)));
    EXPECT_TRUE(shows(night, kFloorProbe, greenOnly(kFloor)));
    EXPECT_TRUE(shows(night, kCentreProbe, greenOnly(overlaid(kWall))));
    for (int y = 0; y < night.height(); ++y) {
        for (int x = 0; x < night.width(); ++x) {
            const Rgba& pixel = night.at(x, y);
            ASSERT_TRUE(pixel.r == 0 && pixel.b == 0)
                << "red or blue left at (" << x << ", " << y << "): " << describe(pixel);
        }
    }

    press(XK_space);
    EXPECT_TRUE(waitFor(start_) == start_) << "space twice did not give back the first picture";
}

TEST_F(MaskingProgram, WalkingStopsAtTheRoomsCentreAndTwoUnitsFromTheWall) {
    start();

    press(XK_Up, 26);  // zoom 13: the facing wall, 2 units ahead, fills the screen
    const Picture atWall = waitUntil([&](const Picture& p) {
        return shows(p, Probe{"top", 0, 0.95}, kWall) && shows(p, Probe{"bottom", 0, -0.95}, kWall);
    });
    for (const Probe& probe : {Probe{"top left", -0.95, 0.95}, Probe{"top right", 0.95, 0.95},
                               Probe{"bottom left", -0.95, -0.95}, kWallProbe}) {
        EXPECT_TRUE(shows(atWall, probe, kWall));
    }

    // Pressing on past 13, then walking back 26 steps, must land at 0 again.
    press(XK_Up, 4);
    press(XK_Down, 26);
    EXPECT_TRUE(waitFor(start_) == start_) << "walked past the far bound";

    // Likewise past 0: 26 steps forward from there must reach the wall view again.
    press(XK_Down, 3);
    press(XK_Up, 26);
    EXPECT_TRUE(waitFor(atWall) == atWall) << "walked past the near bound";
}

TEST_F(MaskingProgram, TurningSwingsTheRoomAboutItsCentre) {
    start();
    press(XK_Up, 26);
    const Picture atWall = waitUntil([&](const Picture& p) {
        return shows(p, Probe{"top", 0, 0.95}, kWall);
    });

    // 22 turns of 2 degrees face a corner about 8 units away, not the nearby
    // wall that a turn about the eye would show.
    press(XK_Left, 22);
    const Picture corner = waitUntil([&](const Picture& p) {
        return shows(p, Probe{"sky above the corner", 0, 0.5}, kSky);
    });
    EXPECT_TRUE(shows(corner, Probe{"sky above the corner", 0, 0.5}, kSky));
    EXPECT_TRUE(shows(corner, Probe{"corner", 0, 0.2}, kWall));
    EXPECT_TRUE(shows(corner, Probe{"floor", 0, -0.6}, kFloor));

    press(XK_Right, 22);
    EXPECT_TRUE(waitFor(atWall) == atWall) << "turning back did not give back the wall view";
}

TEST_F(MaskingProgram, IgnoresOtherKeysAndEndsWithStatus0OnEscape) {
    start();
    press(XK_space);
    const Picture night = waitUntil([&](const Picture& p) { return shows(p, kSkyProbe, kBlack); });
    press(XK_space);
    waitFor(start_);

    for (KeySym key : {XK_a, XK_q, XK_Return, XK_Tab, XK_F1, XK_Home, XK_Page_Up, XK_Insert}) {
        press(key);
    }
    // Keys are handled in order, so the picture after a space shows whether
    // any of the keys before it changed the view.
    press(XK_space);
    EXPECT_TRUE(waitFor(night) == night) << "a key other than space or an arrow changed the view";
    press(XK_space);
    EXPECT_TRUE(waitFor(start_) == start_);

    press(XK_Escape);
    EXPECT_EQ(exitStatus(*program_), 0);
    EXPECT_EQ(unixLineEnds(program_->output()), "");
}

struct BadImages {
    const char* name;
    std::map<std::string, Bytes> replaced;  // an empty value removes the file
    const char* line;
};

void PrintTo(const BadImages& b, std::ostream* out) {
    *out << b.name;
}

class MaskingProgramFails : public MaskingProgram,
                            public ::testing::WithParamInterface<BadImages> {};

TEST_P(MaskingProgramFails, NamingTheFirstBadImageAndEndingWithStatus1) {
    std::map<std::string, Bytes> images = goodImages();
    for (const auto& [name, bytes] : GetParam().replaced) {
        images[name] = bytes;
    }
    for (const auto& [name, bytes] : images) {
        if (!bytes.empty()) {
            writeImage(name, bytes);
        }
    }
    auto program = launch(programPath("MASKING_PROGRAM", MASKING_BINARY));

    EXPECT_EQ(exitStatus(*program), 1);
    EXPECT_EQ(unixLineEnds(program->output()), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Images, MaskingProgramFails,
    ::testing::Values(
        BadImages{"wall_missing", {{"Wall.tga", {}}}, "Error occurred = 13Wall.tga\n"},
        BadImages{"floor_missing", {{"floor.tga", {}}}, "Error occurred = 13floor.tga\n"},
        BadImages{"mask_run_length_encoded",
                  {{"CrossHairMask.tga", encodeHeader(8, 8, 24, 10)}},
                  "Error occurred = 14CrossHairMask.tga\n"},
        BadImages{"crosshair_cut_short",
                  {{"CrossHair.tga", encodeHeader(8, 8, 24)}},
                  "Error occurred = 17CrossHair.tga\n"},
        BadImages{"wall_wrong_size",
                  {{"Wall.tga", encodeHeader(100, 8, 24)}},
                  "Error occurred = 15Wall.tga\n"},
        BadImages{"first_in_slot_order_named",
                  {{"CrossHair.tga", {}}, {"floor.tga", encodeHeader(8, 8, 16)}},
                  "Error occurred = 16floor.tga\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
