// The programs as a download installs them, run as a person runs them: the
// command that a package puts on the PATH, or the program that an unpacked
// archive holds, started from a folder of the test's choosing on a private X
// server, judged against the first picture of the programs that this build
// made, run beside their own images.
//
//   MASKING_COMMAND, TEXTURE_COMMAND  what to run (a command name, or a path)
//   RUN_FOLDER         where to run it (default: an empty folder elsewhere)
//   REFERENCE_FOLDER   this build's run folder: the programs and their images
//   PROGRAM_EMULATOR   qemu or Wine, for a program of another machine
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "desktop_test.h"
#include "png_file.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Software rasterisers of two builds or machines differ a little at edges:
// a small mean difference and a few stray pixels, no more.
constexpr double kMeanDifference = 1.0;
constexpr double kStrayShare = 0.002;
constexpr int kStray = 24;

// The two windows' insides, over the part of them that the screen shows.
::testing::AssertionResult samePicture(const Picture& seen, const WindowInfo& window,
                                       const Picture& expected, const WindowInfo& reference) {
    if (window.width != reference.width || window.height != reference.height) {
        return ::testing::AssertionFailure()
               << "the window is " << window.width << " x " << window.height << ", the reference's "
               << reference.width << " x " << reference.height;
    }
    const int width =
        std::min({window.width, seen.width() - window.x, expected.width() - reference.x});
    const int height =
        std::min({window.height, seen.height() - window.y, expected.height() - reference.y});
    double sum = 0;
    long stray = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba a = seen.at(window.x + x, window.y + y);
            const Rgba b = expected.at(reference.x + x, reference.y + y);
            const int dr = std::abs(a.r - b.r);
            const int dg = std::abs(a.g - b.g);
            const int db = std::abs(a.b - b.b);
            sum += dr + dg + db;
            stray += std::max({dr, dg, db}) > kStray ? 1 : 0;
        }
    }
    const double pixels = static_cast<double>(width) * height;
    const double mean = sum / (pixels * 3);
    const double strayShare = static_cast<double>(stray) / pixels;
    if (mean < kMeanDifference && strayShare < kStrayShare) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "mean difference " << mean << " per channel, "
                                         << strayShare * 100 << "% of pixels differ";
}

class Package : public DesktopTest {
protected:
    struct Shown {
        Picture picture;
        WindowInfo window;
    };

    // Runs `command` in `folder` until its first picture has settled.
    Shown firstPicture(const std::string& command, const std::string& folder,
                       const std::string& title, const std::vector<std::string>& args = {},
                       const std::string& display = "") {
        const Picture before = client_->captureScreen();
        program_ = std::make_unique<ProgramProcess>(
            command, folder, display.empty() ? display_->name() : display, args);
        const WindowInfo window = windowTitled(title);
        return {waitForSettledScreen(*client_, before), window};
    }

    // The same program as this build made it, beside its own images.
    Shown reference(const std::string& program, const std::string& title) {
        const std::string folder = environment("REFERENCE_FOLDER");
        const std::string emulator = environment("PROGRAM_EMULATOR");
        unsetenv("PROGRAM_EMULATOR");  // the build's programs are this machine's
        Shown shown = firstPicture(folder + "/" + program, folder, title);
        endWithEscape(shown.window);
        if (!emulator.empty()) {
            setenv("PROGRAM_EMULATOR", emulator.c_str(), 1);
        }
        return shown;
    }

    void endWithEscape(const WindowInfo& window) {
        client_->tap(window.id, XK_Escape);
        EXPECT_EQ(exitStatus(*program_), 0);
        EXPECT_EQ(unixLineEnds(program_->output()), "");
        program_.reset();
    }

    std::string runFolder() {
        const std::string folder = environment("RUN_FOLDER");
        return folder.empty() ? folder_.path().string() : folder;
    }

    // Under an emulator a frame takes a while: the picture is given until the
    // timeout to become the reference's.
    void showsWhatTheBuildShows(const char* variable, const std::string& program,
                                const std::string& title) {
        const std::string command = environment(variable);
        ASSERT_FALSE(command.empty()) << variable << " names no command";
        const Shown expected = reference(program, title);

        program_ = std::make_unique<ProgramProcess>(command, runFolder(), display_->name());
        const WindowInfo window = windowTitled(title);
        const Picture seen = waitForScreen(*client_, [&](const Picture& picture) {
            return static_cast<bool>(
                samePicture(picture, window, expected.picture, expected.window));
        });
        const auto same = samePicture(seen, window, expected.picture, expected.window);
        EXPECT_TRUE(same);
        if (!same) {
            // Both pictures, for a person to compare.
            const std::string stem = ::testing::TempDir() + program;
            savePng(seen, stem + "-shown.png");
            savePng(expected.picture, stem + "-expected.png");
            ADD_FAILURE() << "the pictures: " << stem << "-shown.png, " << stem << "-expected.png";
        }
        endWithEscape(window);
    }

    std::unique_ptr<ProgramProcess> program_;
};

TEST_F(Package, MaskingShowsTheRoomAndEndsWithStatus0OnEscape) {
    showsWhatTheBuildShows("MASKING_COMMAND", "masking", "Masking");
}

TEST_F(Package, TextureShowsItsPictureAndEndsWithStatus0OnEscape) {
    showsWhatTheBuildShows("TEXTURE_COMMAND", "texture", "Texture");
}

// The program finds its display only through its arguments: DISPLAY names
// none that exists, so a window proves that the command passed them on.
TEST_F(Package, PassesItsArgumentsToTheProgram) {
    const std::string command = environment("MASKING_COMMAND");
    ASSERT_FALSE(command.empty());
    const Shown shown = firstPicture(command, runFolder(), "Masking",
                                     {"-display", display_->name()}, ":2147483647");
    endWithEscape(shown.window);
}

}  // namespace
