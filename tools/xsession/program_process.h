// One run of a program under test: its folder, its display, its standard
// output and its exit status.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class ProgramProcess {
public:
    // Starts `binary` in `folder` on the X display `display`; throws on failure.
    // A program built for another machine starts under the emulator that the
    // environment variable PROGRAM_EMULATOR names (a command and its options).
    ProgramProcess(const std::string& binary, const std::string& folder, const std::string& display,
                   const std::vector<std::string>& args = {});
    ~ProgramProcess();  // kills the program if it still runs
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // The exit status, or nothing if it is still running after `timeout`.
    // A program ended by a signal reports 128 + the signal number, as a shell does.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    bool running();
    // Sends the program a signal (SIGTERM, say), as a window manager or a shell would.
    void sendSignal(int number);

    // Everything written to standard output so far (all of it once the program has ended).
    const std::string& output();

private:
    void drainOutput(bool untilEnd);

    pid_t pid_ = -1;
    int outputFd_ = -1;
    std::optional<int> status_;
    std::string output_;
};
