// A client of the test's X server: finds the program's window, types on the
// keyboard through the XTest extension, and reads the window's pixels back.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>

#include "picture.h"

// A top-level window; x and y place its inside on the screen.
struct WindowInfo {
    Window id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

class XClient {
public:
    explicit XClient(const std::string& displayName);  // throws if it cannot connect
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    int screenWidth() const;
    int screenHeight() const;

    // A viewable top-level window with this title, once it has been resized to
    // fill the screen; at the timeout, the window as it stands, if there is one.
    std::optional<WindowInfo> waitForWindow(const std::string& title,
                                            std::chrono::milliseconds timeout);

    // Presses and releases the key, with the keyboard focus on `window`.
    // `keysym` is an X key symbol such as XK_Escape or XK_Up.
    void tap(Window window, KeySym keysym, int times = 1);

    // What a person sees: the whole screen. (A window that reaches past the
    // screen's edge cannot be read on its own.)
    Picture captureScreen();

private:
    std::optional<WindowInfo> findWindow(const std::string& title);

    Display* display_ = nullptr;
};

// Polls the screen until `done` holds for a picture or the time is up; returns
// the last picture taken either way.
template <typename Done>
Picture waitForScreen(XClient& client, Done done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Picture picture = client.captureScreen();
    while (!done(picture) && std::chrono::steady_clock::now() < deadline) {
        picture = client.captureScreen();
    }
    return picture;
}

// Waits until the screen shows something other than `before` and not one
// plain colour, and has stopped changing; gives it (or the last picture, after
// `timeout`).
Picture waitForSettledScreen(XClient& client, const Picture& before,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10));
