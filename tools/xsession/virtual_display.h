// A private X server (Xvfb) for driving the programs as a person would.
#pragma once

#include <sys/types.h>

#include <string>

class VirtualDisplay {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    // Starts Xvfb on a free display number; throws std::runtime_error on failure.
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; }  // for DISPLAY, e.g. ":3"

private:
    pid_t server_ = -1;
    std::string name_;
};
