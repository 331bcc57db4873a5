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
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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

// texture-demo PICTURE: the named picture, wherever it is and whatever its
// name, is the viewer's Image.tga in a private folder that is gone once the
// viewer has ended, however it ended. Only the package's command takes one.
class TexturePicture : public Package {
protected:
    void SetUp() override {
        command_ = environment("TEXTURE_COMMAND");
        if (command_ != "texture-demo") {
            GTEST_SKIP() << "a picture is the package's texture-demo's argument";
        }
        Package::SetUp();
        temporary_ = folder_.path() / "tmp";
        std::filesystem::create_directory(temporary_);
        setenv("TMPDIR", temporary_.c_str(), 1);
        pictures_ = folder_.path() / "my pictures";
        std::filesystem::create_directory(pictures_);
        ASSERT_TRUE(writeFile((pictures_ / "red picture.tga").string(),
                              encodeTga(Picture(8, 8, kRed), 24)));
    }

    void TearDown() override {
        unsetenv("TMPDIR");
        Package::TearDown();
    }

    // The viewer's window, once it shows the red picture at its centre.
    WindowInfo showsRed(const std::vector<std::string>& args, const std::string& display = "") {
        program_ = std::make_unique<ProgramProcess>(
            command_, pictures_.string(), display.empty() ? display_->name() : display, args);
        return redWindow();
    }

    WindowInfo redWindow() {
        const WindowInfo window = windowTitled("Texture");
        const ScreenPoint centre = fromNdc(window, 0, 0);
        const Picture seen = waitForScreen(*client_, [&](const Picture& picture) {
            return static_cast<bool>(pixelIs(picture, centre.x, centre.y, kRed, 8));
        });
        EXPECT_TRUE(pixelIs(seen, centre.x, centre.y, kRed, 8));
        return window;
    }

    bool temporaryFolderIsEmpty() {
        return std::filesystem::is_empty(temporary_);
    }

    // How far texture-demo PICTURE has got when a signal comes.
    enum class Moment { kAtOnce, kFolderMade, kCopyUnderWay, kCopyWhole, kViewerShows };

    // Waits until the command has got to `moment` with a picture of `size`
    // bytes; false if it ended or went past it first.
    bool reaches(Moment moment, std::uintmax_t size) {
        if (moment == Moment::kViewerShows) {
            redWindow();
            return program_->running();
        }
        while (program_->running()) {
            std::error_code error;
            const std::filesystem::directory_iterator folder(temporary_, error);
            const bool made = !error && folder != std::filesystem::directory_iterator();
            // file_size gives -1 while there is no copy.
            const std::uintmax_t copied =
                made ? std::filesystem::file_size(folder->path() / "Image.tga", error)
                     : static_cast<std::uintmax_t>(-1);
            switch (moment) {
                case Moment::kAtOnce:
                    return true;
                case Moment::kFolderMade:
                    if (made) {
                        return true;
                    }
                    break;
                case Moment::kCopyUnderWay:
                    if (copied == size) {
                        return false;  // whole before it was seen in part
                    }
                    if (copied < size) {
                        return true;
                    }
                    break;
                case Moment::kCopyWhole:
                    if (copied == size) {
                        return true;
                    }
                    break;
                case Moment::kViewerShows:
                    break;
            }
        }
        return false;
    }

    static constexpr Rgba kRed{220, 30, 30, 255};
    std::string command_;
    std::filesystem::path temporary_;
    std::filesystem::path pictures_;
};

TEST_F(TexturePicture, ShowsAPictureByItsRelativePathWithSpacesAndRemovesItsFolder) {
    const WindowInfo window = showsRed({"red picture.tga"});
    EXPECT_FALSE(temporaryFolderIsEmpty()) << "no private folder while the viewer runs";
    endWithEscape(window);
    EXPECT_TRUE(temporaryFolderIsEmpty()) << "the private folder outlived the viewer";
}

// DISPLAY names no display that exists: a window proves that -display passed through.
TEST_F(TexturePicture, ShowsAPictureByItsAbsolutePathPassingGlutOptionsOn) {
    const WindowInfo window = showsRed(
        {"-display", display_->name(), (pictures_ / "red picture.tga").string()}, ":2147483647");
    endWithEscape(window);
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(TexturePicture, RemovesItsFolderWhenStoppedBySignal) {
    showsRed({"red picture.tga"});
    program_->sendSignal(SIGTERM);
    const std::optional<int> status = program_->waitForExit(std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value()) << "the command did not end on SIGTERM";
    EXPECT_EQ(*status, 128 + SIGTERM);
    EXPECT_TRUE(temporaryFolderIsEmpty()) << "the private folder outlived the viewer";
}

TEST_F(TexturePicture, SaysInOneLineThatItCannotReadAMissingPictureAndEndsWithStatus1) {
    program_ = std::make_unique<ProgramProcess>(command_, pictures_.string(), display_->name(),
                                                std::vector<std::string>{"holiday.tga"});
    EXPECT_EQ(exitStatus(*program_), 1);
    EXPECT_EQ(program_->output(), "texture-demo: cannot read the picture holiday.tga\n");
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

// After --, no argument is an option: a picture's name may start with '-'.
// Before it, such a name that is no GLUT option is still the picture, if it
// names one. DISPLAY names no display that exists: a window proves that
// -display before -- passed through.
TEST_F(TexturePicture, ShowsAPictureWhoseNameStartsWithADash) {
    ASSERT_TRUE(
        writeFile((pictures_ / "-holiday.tga").string(), encodeTga(Picture(8, 8, kRed), 24)));
    const struct {
        std::vector<std::string> args;
        std::string display;
    } cases[] = {
        {{"--", "-holiday.tga"}, ""},
        {{"-holiday.tga"}, ""},
        {{"-display", display_->name(), "--", "-holiday.tga"}, ":2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        endWithEscape(showsRed(c.args, c.display));
        EXPECT_TRUE(temporaryFolderIsEmpty());
    }
}

TEST_F(TexturePicture, SaysInOneLineWhatItCannotTakeAndEndsWithStatus1) {
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"-holiday.tga"},
         "texture-demo: -holiday.tga is neither a GLUT option nor a picture that can be read\n"},
        {{"--", "-display"}, "texture-demo: cannot read the picture -display\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        program_ = std::make_unique<ProgramProcess>(command_, pictures_.string(), display_->name(),
                                                    c.args);
        EXPECT_EQ(exitStatus(*program_), 1);
        EXPECT_EQ(program_->output(), c.line);
        EXPECT_TRUE(temporaryFolderIsEmpty());
    }
}

// Whenever a signal ends the command (Ctrl-C, Ctrl-\ for QUIT, a closed
// terminal, a kill), it ends by that signal and its private folder is gone.
// The picture is big, so that its copy takes a while and a signal can come in
// the middle of it.
TEST_F(TexturePicture, EndsBySignalWheneverItComesLeavingNothingInTheTemporaryFolder) {
    Bytes picture = encodeTga(Picture(8, 8, kRed), 24);
    picture.resize(std::size_t{256} << 20, 0x5a);  // the viewer reads no further than its pixels
    ASSERT_TRUE(writeFile((pictures_ / "big red picture.tga").string(), picture));
    const struct {
        Moment moment;
        const char* when;
        int signal;
    } cases[] = {
        {Moment::kAtOnce, "at once", SIGINT},
        {Moment::kFolderMade, "once its folder is made", SIGINT},
        {Moment::kCopyUnderWay, "in the middle of the copy", SIGINT},
        {Moment::kCopyUnderWay, "in the middle of the copy", SIGHUP},
        {Moment::kCopyUnderWay, "in the middle of the copy", SIGTERM},
        {Moment::kCopyUnderWay, "in the middle of the copy", SIGQUIT},
        {Moment::kCopyWhole, "once the copy is whole", SIGINT},
        {Moment::kViewerShows, "while the viewer shows the picture", SIGINT},
        {Moment::kViewerShows, "while the viewer shows the picture", SIGHUP},
        {Moment::kViewerShows, "while the viewer shows the picture", SIGQUIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " " + c.when);
        // Each case starts from an empty folder, whatever the one before left.
        std::filesystem::remove_all(temporary_);
        std::filesystem::create_directory(temporary_);
        program_ =
            std::make_unique<ProgramProcess>(command_, pictures_.string(), display_->name(),
                                             std::vector<std::string>{"big red picture.tga"});
        if (!reaches(c.moment, picture.size())) {
            ADD_FAILURE() << "the command ended or went past that moment first";
            continue;
        }
        program_->sendSignal(c.signal);
        const std::optional<int> status = program_->waitForExit(std::chrono::seconds(20));
        ASSERT_TRUE(status.has_value()) << "the command did not end";
        EXPECT_EQ(*status, 128 + c.signal);
        EXPECT_TRUE(temporaryFolderIsEmpty()) << "the private folder outlived the command";
    }
}

}  // namespace
