#include "desktop_test.h"

#include <cmath>
#include <cstdlib>

void DesktopTest::SetUp() {
    char pattern[] = "/tmp/desktop_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    display_ = std::make_unique<VirtualDisplay>();
    client_ = std::make_unique<XClient>(display_->name());
}

void DesktopTest::TearDown() {
    client_.reset();
    display_.reset();
    std::system(("rm -rf '" + folder_ + "'").c_str());
}

void DesktopTest::writeImage(const std::string& name, const Bytes& bytes) {
    ASSERT_TRUE(writeFile(folder_ + "/" + name, bytes)) << name;
}

std::unique_ptr<ProgramProcess> DesktopTest::launch(const std::string& binary) {
    return std::make_unique<ProgramProcess>(binary, folder_, display_->name());
}

WindowInfo DesktopTest::windowTitled(const std::string& title) {
    const std::optional<WindowInfo> window =
        client_->waitForWindow(title, std::chrono::seconds(20));
    if (!window) {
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

::testing::AssertionResult near(const Rgba& expected, const Rgba& observed, int tolerance) {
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
    return {window.x + static_cast<int>(std::lround((x + 1) / 2 * window.width - 0.5)),
            window.y + static_cast<int>(std::lround((1 - y) / 2 * window.height - 0.5))};
}
