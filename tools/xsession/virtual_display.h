// A private X server (Xvfb) for driving the programs as a person would.
#pragma once

#include <sys/types.h>

#include <string>

class VirtualDisplay {
public:
    static constexpr int kDefaultWidth = 1024;
    static constexpr int kDefaultHeight = 768;

    // Starts Xvfb with a screen of width x height pixels on a free display
    // number; throws std::runtime_error on failure.
    explicit VirtualDisplay(int width = kDefaultWidth, int height = kDefaultHeight);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; }  // for DISPLAY, e.g. ":3"

private:
    pid_t server_ = -1;
    std::string name_;
};
