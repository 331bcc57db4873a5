/*
 * Gives each test its display and client, starts the program under test on them, and turns window
 * positions and colours into checks. A test first writes its images, then launches the binary with
 * the folder that holds them, then asks for the window, whose place and size fromNdc needs to find
 * a pixel. Waits last up to 20 seconds, and running out is recorded as a test failure, not thrown.
 */
#include "desktop_test.h"

#include <cmath>
#include <cstdlib>

void DesktopTest::SetUp() {
    display_ = std::make_unique<VirtualDisplay>();
    client_ = std::make_unique<XClient>(display_->name());
}

void DesktopTest::TearDown() {
    // The client was made from the display's name, so it goes before the display does.
    client_.reset();
    display_.reset();
}

void DesktopTest::writeImage(const std::string& name, const Bytes& bytes) {
    // ASSERT_TRUE leaves only this helper; the calling test carries on after a failed write.
    ASSERT_TRUE(writeFile(folder_.file(name), bytes)) << name;
}

std::unique_ptr<ProgramProcess> DesktopTest::launch(const std::string& binary) {
    return std::make_unique<ProgramProcess>(binary, folder_.path().string(), display_->name());
}

WindowInfo DesktopTest::windowTitled(const std::string& title) {
    const std::optional<WindowInfo> window =
        client_->waitForWindow(title, std::chrono::seconds(20));
    if (!window) {
        // ADD_FAILURE does not stop the test, so the caller goes on with a default WindowInfo.
        ADD_FAILURE() << "no window titled \"" << title << "\" appeared";
        return {};
    }
    EXPECT_EQ(window->width, client_->screenWidth()) << "the window is not full screen";
    EXPECT_EQ(window->height, client_->screenHeight()) << "the window is not full screen";
    return *window;
}

int DesktopTest::exitStatus(ProgramProcess& program) {
    const std::optional<int> status = program.waitForExit(std::chrono::seconds(20));
    if (!status) {
        ADD_FAILURE() << "the program did not end";
        return -1;
    }
    return *status;
}

std::string programPath(const char* variable, const char* builtPath) {
    const char* path = std::getenv(variable);
    return path != nullptr ? path : builtPath;
}

std::string unixLineEnds(const std::string& output) {
    std::string text;
    for (std::size_t i = 0; i < output.size(); ++i) {
        // Drops a CR only when an LF follows: "a\r\nb\r" becomes "a\nb\r".
        if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n')) {
            text += output[i];
        }
    }
    return text;
}

::testing::AssertionResult near(const Rgba& expected, const Rgba& observed, int tolerance) {
    // Alpha is not compared. With a tolerance of 3, a channel of 200 accepts 197 to 203.
    const bool close = std::abs(expected.r - observed.r) <= tolerance &&
                       std::abs(expected.g - observed.g) <= tolerance &&
                       std::abs(expected.b - observed.b) <= tolerance;
    if (close) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected " << describe(expected) << ", observed " << describe(observed);
}

::testing::AssertionResult pixelIs(const Picture& picture, int x, int y, const Rgba& expected,
                                   int tolerance) {
    return near(expected, picture.at(x, y), tolerance) << " at (" << x << ", " << y << ")";
}

ScreenPoint fromNdc(const WindowInfo& window, double x, double y) {
    // Pixel i has its centre at i + 0.5, hence the 0.5 taken off. In a window 640 wide, x = 0
    // gives 319.5, which lround takes to 320.
    return {window.x + static_cast<int>(std::lround((x + 1) / 2 * window.width - 0.5)),
            window.y + static_cast<int>(std::lround((1 - y) / 2 * window.height - 0.5))};
}
