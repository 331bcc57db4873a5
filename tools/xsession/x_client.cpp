/*
 * Drives and observes one X display through Xlib. Windows are found by title among the root's
 * direct children, keys are sent as XTest events to whichever window has the focus, and pixels are
 * read from the root window. waitForSettledScreen builds on these captures, polling until the
 * picture has changed and then held still. All the waiting is done by sleeping and asking again,
 * not by X events.
 */
#include "x_client.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Counts the zero bits below the mask's lowest set bit: 0xff00 gives 8. The test for zero keeps an
// empty mask from looping forever.
int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// One colour channel of the server's pixel format: its mask and where it starts.
struct Channel {
    unsigned long mask;
    int shift;

    explicit Channel(unsigned long m) : mask(m), shift(shiftOf(m)) {}
    std::uint8_t of(unsigned long pixel) const {
        // With the mask 0xff00, the pixel 0x336699 becomes 0x6600 and then 0x66. The result fits a
        // byte only if the channel is at most eight bits wide.
        return static_cast<std::uint8_t>((pixel & mask) >> shift);
    }
};

// A picture of one colour, at a sampling of every 8th texel each way.
bool isPlain(const Picture& picture) {
    // On a 1024 x 768 screen this compares 128 x 96 texels at most. Details that fall between the
    // samples go unnoticed, so a nearly empty screen can still count as plain.
    const Rgba first = picture.at(0, 0);
    for (int y = 0; y < picture.height(); y += 8) {
        for (int x = 0; x < picture.width(); x += 8) {
            if (picture.at(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

// Xlib's default handler ends the process; a test should fail instead.
int reportError(Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, error->request_code);
    // Once this returns, the Xlib call that failed reports it through its own result. A window
    // that closes while findWindow walks the list is thus skipped instead of ending the process.
    return 0;
}

}  // namespace

XClient::XClient(const std::string& displayName) {
    // The handler belongs to the whole process, not to this connection, so it also covers other
    // displays opened here.
    XSetErrorHandler(reportError);
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot connect to X display " + displayName);
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        throw std::runtime_error("the X server lacks the XTEST extension");
    }
}

XClient::~XClient() {
    XCloseDisplay(display_);
}

int XClient::screenWidth() const {
    return DisplayWidth(display_, DefaultScreen(display_));
}

int XClient::screenHeight() const {
    return DisplayHeight(display_, DefaultScreen(display_));
}

std::optional<WindowInfo> XClient::findWindow(const std::string& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
        return std::nullopt;
    }
    // Xlib allocated the list, so XFree has to release it; the owner does so on each way out of
    // the loop.
    std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
    for (unsigned int i = 0; i < count; ++i) {
        char* name = nullptr;
        if (!XFetchName(display_, children[i], &name) || name == nullptr) {
            continue;
        }
        // Compared as text, and before the name is freed on the next line.
        const bool matches = title == name;
        XFree(name);
        XWindowAttributes attributes;
        if (matches && XGetWindowAttributes(display_, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
            // The window's inside, where GL draws, sits inside its border.
            return WindowInfo{children[i], attributes.x + attributes.border_width,
                              attributes.y + attributes.border_width, attributes.width,
                              attributes.height};
        }
    }
    return std::nullopt;
}

std::optional<WindowInfo> XClient::waitForWindow(const std::string& title,
                                                 std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        const std::optional<WindowInfo> window = findWindow(title);
        // A window that is found but does not yet have the screen's size is polled again, so that
        // no key or capture comes before the resize. The last look after the loop drops this
        // condition.
        if (window && window->width == screenWidth() && window->height == screenHeight()) {
            return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return findWindow(title);
}

void XClient::tap(Window window, KeySym keysym, int times) {
    // XTest events name no window; the server delivers them to the focus, which therefore has to
    // be set first.
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    for (int i = 0; i < times; ++i) {
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
    }
    // Xlib buffers requests. This sends them and waits until the server has processed them, though
    // the program may not have handled the keys yet. False keeps any queued events.
    XSync(display_, False);
}

Picture XClient::captureScreen() {
    const int width = screenWidth();
    const int height = screenHeight();
    auto destroy = [](XImage* image) { XDestroyImage(image); };
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap),
        destroy);
    if (!image) {
        throw std::runtime_error("cannot read the screen's pixels");
    }
    // The masks come from the image itself, so the order of red, green and blue in a pixel is not
    // assumed.
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image.get(), x, y);
            // The screen has no alpha of its own, so each texel is made opaque. That also lets
            // whole pictures be compared with each other.
            picture.at(x, y) = {red.of(pixel), green.of(pixel), blue.of(pixel), 255};
        }
    }
    return picture;
}

Picture waitForSettledScreen(XClient& client, const Picture& before,
                             std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Taken before the loop so that the first round already has a picture to compare with. Even
    // with a timeout of zero, one more capture follows after the sleep.
    Picture previous = client.captureScreen();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        Picture current = client.captureScreen();
        // Stillness alone is not enough: just after a key press the old picture is still, and a
        // window that has not drawn yet may be one flat colour.
        const bool fresh = current != before && !isPlain(current);
        // Settled means that two captures at least 150 ms apart are equal. After the deadline the
        // latest one is returned as it is, and the caller is not told which case applied.
        if ((fresh && current == previous) || std::chrono::steady_clock::now() > deadline) {
            return current;
        }
        previous = std::move(current);
    }
}
