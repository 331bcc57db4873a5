// Fixture for end-to-end tests: each test gets a private X server, a fresh
// folder for the program's images, and an X client to look and type with.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "picture.h"
#include "program_process.h"
#include "temporary_folder.h"
#include "tga_encoder.h"
#include "virtual_display.h"
#include "x_client.h"

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void writeImage(const std::string& name, const Bytes& bytes);

    std::unique_ptr<ProgramProcess> launch(const std::string& binary);

    // Waits for the program's full-screen window; fails the test if none comes.
    WindowInfo windowTitled(const std::string& title);

    // The program's exit status after Escape or a load failure.
    int exitStatus(ProgramProcess& program);

    TemporaryFolder folder_{"desktop_test"};
    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<XClient> client_;
};

// The program under test: the one that this build made, or the one that the
// environment variable `variable` names (a cross build's, run by this machine's tests).
std::string programPath(const char* variable, const char* builtPath);

// A program's output with CRLF line ends (Windows' text mode) turned into LF.
std::string unixLineEnds(const std::string& output);

// Colour comparison with a small tolerance for filtering and rounding.
::testing::AssertionResult near(const Rgba& expected, const Rgba& observed, int tolerance = 3);

// Checks the colour at (x, y) and says where, what was expected and what was seen.
::testing::AssertionResult pixelIs(const Picture& picture, int x, int y, const Rgba& expected,
                                   int tolerance = 3);

// The screen position of a window's point in normalised device coordinates (-1 to 1, y up).
struct ScreenPoint {
    int x, y;
};
ScreenPoint fromNdc(const WindowInfo& window, double x, double y);
