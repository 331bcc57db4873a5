// The texture viewer, run as a person runs it: on a real X server, with real
// key presses, judged by the pixels on screen.
#include <X11/keysym.h>

#include <thread>

#include "desktop_test.h"

namespace {

// Each quadrant has a colour of its own, so a picture upside down, mirrored or with red and blue
// swapped fails some probe: the top left swapped would read (40, 40, 200), the bottom left's
// colour.
constexpr Rgba kTopLeft{200, 40, 40, 255};
constexpr Rgba kTopRight{40, 200, 40, 255};
constexpr Rgba kBottomLeft{40, 40, 200, 255};
constexpr Rgba kBottomRight{220, 200, 40, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

Picture quadrants() {
    Picture picture(64, 64);
    picture.fillRect(0, 0, 32, 32, kTopLeft);
    picture.fillRect(32, 0, 64, 32, kTopRight);
    picture.fillRect(0, 32, 32, 64, kBottomLeft);
    picture.fillRect(32, 32, 64, 64, kBottomRight);
    return picture;
}

// The square spans about +-0.4 of the screen in each direction (eye 6 units
// away, 45 degree field of view); the quadrants' centres lie at +-0.2.
struct Probe {
    double x, y;
    Rgba colour;
};
// Four probes sit at the quadrants' centres, away from the seams that filtering may blend. The
// other four lie past the square's four sides, where a square stretched beyond 0.6 would no longer
// leave black.
const Probe kProbes[] = {{-0.2, 0.2, kTopLeft},     {0.2, 0.2, kTopRight},
                         {-0.2, -0.2, kBottomLeft}, {0.2, -0.2, kBottomRight},
                         {-0.6, 0.0, kBlack},       {0.6, 0.0, kBlack},
                         {0.0, 0.6, kBlack},        {0.0, -0.6, kBlack}};

// Serves as a polling condition, so near's result is only tested here and a mismatch records no
// failure.
bool showsQuadrants(const WindowInfo& window, const Picture& picture) {
    for (const Probe& probe : kProbes) {
        const ScreenPoint at = fromNdc(window, probe.x, probe.y);
        if (!near(probe.colour, picture.at(at.x, at.y))) {
            return false;
        }
    }
    return true;
}

class TextureViewer : public DesktopTest {
protected:
    // Starts the viewer on this "Image.tga" of the quadrant picture and
    // waits for it to show.
    Picture startShowing(const Bytes& image) {
        writeImage("Image.tga", image);
        program_ = launch(programPath("TEXTURE_PROGRAM", TEXTURE_BINARY));
        window_ = windowTitled("Texture");
        // window_ must be set by now, since the condition places its probes by the window's
        // position and size.
        return waitForScreen(*client_,
                             [&](const Picture& p) { return showsQuadrants(window_, p); });
    }

    std::unique_ptr<ProgramProcess> program_;
    WindowInfo window_;
};

struct Encoding {
    const char* name;
    int bitsPerPixel;
    RowOrder order;
    // Text stored between the header and the pixels; when there is any, the viewer must step over
    // it to find the first pixel.
    std::string identification;
};

// gtest calls this to print the parameter, so messages show the name and not a dump of the fields.
void PrintTo(const Encoding& e, std::ostream* out) {
    *out << e.name;
}

class TextureViewerShows : public TextureViewer, public ::testing::WithParamInterface<Encoding> {};

TEST_P(TextureViewerShows, ThePictureUprightOnASquareFullScreen) {
    const Encoding& encoding = GetParam();

    const Picture shown = startShowing(
        encodeTga(quadrants(), encoding.bitsPerPixel, encoding.order, encoding.identification));

    // Goes over the same probes as the wait did, because pixelIs says which point was wrong and
    // what colour it had.
    for (const Probe& probe : kProbes) {
        const ScreenPoint at = fromNdc(window_, probe.x, probe.y);
        EXPECT_TRUE(pixelIs(shown, at.x, at.y, probe.colour));
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, TextureViewerShows,
                         ::testing::Values(Encoding{"rgb_bottom_up", 24, RowOrder::bottomUp, ""},
                                           Encoding{"rgba_top_down", 32, RowOrder::topDown, ""},
                                           Encoding{"rgb_with_identification", 24,
                                                    RowOrder::bottomUp, "our picture"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureViewer, IgnoresEveryKeyButEscapeWhichEndsWithStatus0) {
    const Picture first = startShowing(encodeTga(quadrants(), 24));
    // Stops here if the picture never came, as comparing with it below would then prove nothing
    // about the keys.
    ASSERT_TRUE(showsQuadrants(window_, first));

    for (KeySym key : {XK_a, XK_space, XK_Return, XK_Up, XK_Left, XK_F1, XK_q}) {
        client_->tap(window_.id, key);
    }
    // No frame can tell that a key was handled, so give the viewer time to misbehave.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Checked before Escape is sent, so that the status 0 below belongs to Escape and not to an
    // earlier key.
    EXPECT_TRUE(program_->running());
    EXPECT_TRUE(client_->captureScreen() == first) << "a key other than Escape changed the picture";

    client_->tap(window_.id, XK_Escape);
    EXPECT_EQ(exitStatus(*program_), 0);
    EXPECT_EQ(unixLineEnds(program_->output()), "");
}

struct Failure {
    const char* name;
    Bytes image;  // empty: no "Image.tga" at all
    const char* line;
};

void PrintTo(const Failure& f, std::ostream* out) {
    *out << f.name;
}

// Rests on DesktopTest directly, since these runs wait for the program's end and not for a
// picture.
class TextureViewerFails : public DesktopTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(TextureViewerFails, WithOneLineAndStatus1) {
    const Failure& failure = GetParam();
    if (!failure.image.empty()) {
        writeImage("Image.tga", failure.image);
    }
    auto program = launch(programPath("TEXTURE_PROGRAM", TEXTURE_BINARY));

    EXPECT_EQ(exitStatus(*program), 1);
    EXPECT_EQ(unixLineEnds(program->output()), failure.line);
}

// cut_short is a header alone: 8 x 8 pixels of 24 bits call for 192 more bytes, and none follow.
// sixteen_bit has no pixels either, yet expects 16, so the depth must be refused before the pixels
// are missed.
INSTANTIATE_TEST_SUITE_P(
    Images, TextureViewerFails,
    ::testing::Values(Failure{"missing", {}, "Error occurred = 13\n"},
                      Failure{"sixteen_bit", encodeHeader(4, 4, 16), "Error occurred = 16\n"},
                      Failure{"cut_short", encodeHeader(8, 8, 24), "Error occurred = 17\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
