#include "overlay_panels.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "program_process.h"
#include "tga_encoder.h"
#include "virtual_display.h"
#include "x_client.h"

namespace {

constexpr const char* kMask = "CrossHairMask.tga";
constexpr const char* kCrosshair = "CrossHair.tga";

// The screen that the program fills: the size at which the browser build
// draws the same panels live, so that the two can be set side by side.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// A stage swaps one or both overlay images for a plain one: a white mask
// keeps the whole scene, a black one removes it; a black crosshair image adds
// nothing.
enum class Overlay { real, white, black };

struct Stage {
    const char* name;
    Overlay mask;
    Overlay crosshair;
};

constexpr Stage kStages[] = {
    {"1-scene", Overlay::white, Overlay::black},
    {"2-times-mask", Overlay::real, Overlay::black},
    {"3-crosshair", Overlay::black, Overlay::real},
    {"4-final", Overlay::real, Overlay::real},
};

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes overlayImage(Overlay overlay, const std::filesystem::path& real) {
    switch (overlay) {
        case Overlay::white:
            return encodeTga(Picture(8, 8, Rgba{255, 255, 255, 255}), 24);
        case Overlay::black:
            return encodeTga(Picture(8, 8, Rgba{0, 0, 0, 255}), 24);
        case Overlay::real:
            break;
    }
    return readFile(real);
}

void writeStage(const Stage& stage, const std::filesystem::path& images,
                const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const char* room : {"Wall.tga", "floor.tga"}) {
        std::filesystem::copy_file(images / room, folder / room,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const bool written =
        writeFile((folder / kMask).string(), overlayImage(stage.mask, images / kMask)) &&
        writeFile((folder / kCrosshair).string(),
                  overlayImage(stage.crosshair, images / kCrosshair));
    if (!written) {
        throw std::runtime_error("cannot write the images into " + folder.string());
    }
}

// The window's part of the screen: with no window manager its border keeps
// it a pixel down and to the right, and its far edges lie past the screen's.
Picture windowOnly(const Picture& screen, const WindowInfo& window) {
    const int left = std::max(window.x, 0);
    const int top = std::max(window.y, 0);
    const int right = std::min(window.x + window.width, screen.width());
    const int bottom = std::min(window.y + window.height, screen.height());
    Picture inside(right - left, bottom - top);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            inside.at(x - left, y - top) = screen.at(x, y);
        }
    }
    return inside;
}

}  // namespace

std::vector<Panel> drawOverlayPanels(const std::string& maskingProgram,
                                     const std::string& imageFolder,
                                     const std::string& scratchFolder) {
    VirtualDisplay display(kScreenWidth, kScreenHeight);
    XClient client(display.name());
    const Picture nothing(client.screenWidth(), client.screenHeight());
    std::vector<Panel> day;
    std::vector<Panel> night;
    for (const Stage& stage : kStages) {
        const std::filesystem::path folder = std::filesystem::path(scratchFolder) / stage.name;
        writeStage(stage, imageFolder, folder);
        ProgramProcess program(maskingProgram, folder.string(), display.name());
        const auto window = client.waitForWindow("Masking", std::chrono::seconds(20));
        if (!window) {
            throw std::runtime_error("masking showed no window; it printed: " + program.output());
        }
        const Picture first = waitForSettledScreen(client, nothing);
        client.tap(window->id, XK_space);
        const Picture tinted = waitForSettledScreen(client, first);
        client.tap(window->id, XK_Escape);
        program.waitForExit(std::chrono::seconds(10));

        day.push_back({std::string("overlay-") + stage.name, windowOnly(first, *window)});
        night.push_back({std::string("night-") + stage.name, windowOnly(tinted, *window)});
    }
    day.insert(day.end(), night.begin(), night.end());
    return day;
}
