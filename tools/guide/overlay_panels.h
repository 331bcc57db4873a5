// The crosshair overlay pass by pass, as the real masking program draws it on
// chosen images: the scene alone, the scene times the mask, the crosshair
// image as the add pass lays it, and the final picture; then the same four
// with night vision on. The program fills a 640 x 480 screen, the size at
// which the browser build draws these panels live; with no window manager
// its full-screen window keeps a one-pixel border at the top left, so each
// panel is the window's visible part, 639 x 479, at full size.
#pragma once

#include <string>
#include <vector>

#include "picture.h"

struct Panel {
    std::string name;  // file name without ".png", e.g. "overlay-2-times-mask"
    Picture picture;   // the program's window, as much of it as the screen shows
};

// Runs `maskingProgram` on a private X server, once per stage, in folders
// under `scratchFolder`, on the room's images from `imageFolder`.
std::vector<Panel> drawOverlayPanels(const std::string& maskingProgram,
                                     const std::string& imageFolder,
                                     const std::string& scratchFolder);
