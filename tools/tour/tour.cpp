// usage: tour RUN_FOLDER SCREENSHOT_FOLDER
// Runs each program found in RUN_FOLDER on a private X server, presses its
// keys as a visitor would, and saves a screenshot after each step.
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "png_file.h"
#include "program_process.h"
#include "virtual_display.h"
#include "x_client.h"

namespace {

// One stop of a tour. The keys are tapped in order before a single screenshot, so {XK_space, 1}
// and {XK_Up, 16} give one space, then 16 presses of Up, then the picture. An empty list takes the
// picture without touching the keyboard.
struct Step {
    std::vector<std::pair<KeySym, int>> keys;  // key and how many presses
    std::string screenshot;                    // file name, without folder
};

struct Program {
    std::string binary;
    std::string title;
    std::vector<Step> steps;
};

// The three objects depend on each other in declaration order, and C++ destroys them in reverse:
// on every return the program is ended first, then the connection closed, then the X server
// stopped. The first failure skips the remaining steps.
bool tour(const Program& program, const std::string& runFolder, const std::string& outFolder) {
    VirtualDisplay display;
    XClient client(display.name());
    ProgramProcess process(runFolder + "/" + program.binary, runFolder, display.name());
    const auto window = client.waitForWindow(program.title, std::chrono::seconds(20));
    if (!window) {
        std::cerr << program.binary << ": no window appeared; it printed: " << process.output();
        return false;
    }
    // Serves as the picture to differ from in the first step. After that each step is compared
    // with the one before it, so a step whose keys change nothing on screen waits out the full
    // timeout.
    Picture screen(client.screenWidth(), client.screenHeight());
    for (const Step& step : program.steps) {
        for (const auto& [key, times] : step.keys) {
            client.tap(window->id, key, times);
        }
        screen = waitForSettledScreen(client, screen);
        const std::string path = outFolder + "/" + step.screenshot;
        if (!savePng(screen, path)) {
            std::cerr << "cannot write " << path << "\n";
            return false;
        }
        std::cout << path << "\n";
    }
    client.tap(window->id, XK_Escape);
    const auto status = process.waitForExit(std::chrono::seconds(10));
    // An empty status, meaning the program still runs after ten seconds, also compares unequal to
    // 0 and counts as a failure.
    if (status != 0) {
        std::cerr << program.binary << " did not end with status 0 on Escape\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tour RUN_FOLDER SCREENSHOT_FOLDER\n";
        return 2;
    }
    // The child process changes into the run folder before it executes the binary, so a relative
    // path would be looked up from the wrong place.
    const std::string runFolder = std::filesystem::absolute(argv[1]).string();
    const std::string outFolder = argv[2];
    std::filesystem::create_directories(outFolder);
    // The steps of one program share one running process, so their key presses add up from step to
    // step.
    const std::vector<Program> programs = {
        {"texture", "Texture", {{{}, "texture.png"}}},
        {"masking",
         "Masking",
         {{{}, "masking-start.png"},
          {{{XK_space, 1}}, "masking-night-vision.png"},
          {{{XK_space, 1}, {XK_Up, 16}}, "masking-walked-forward.png"},
          {{{XK_Left, 22}}, "masking-turned-to-corner.png"}}},
    };
    bool ok = true;
    for (const Program& program : programs) {
        if (std::filesystem::exists(runFolder + "/" + program.binary)) {
            // The call stands to the left of && so that later programs are still toured after one
            // has failed.
            ok = tour(program, runFolder, outFolder) && ok;
        }
    }
    return ok ? 0 : 1;
}
