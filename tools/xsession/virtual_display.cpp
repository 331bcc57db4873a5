/*
 * Runs an Xvfb process for as long as the object lives. The constructor forks, the child becomes
 * the server, and the parent blocks on a pipe until the server reports the display number it
 * picked, which becomes the name that clients connect to. The destructor ends the server and reaps
 * it.
 */
#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace {

// Xvfb writes its display number to this descriptor once it accepts clients.
std::string readDisplayNumber(int fd) {
    std::string number;
    pollfd ready{fd, POLLIN, 0};
    // The 20 seconds apply to each byte, not to the whole number. If the child exits early, the
    // pipe reports its end, read returns 0 and the result is empty without a long wait.
    while (poll(&ready, 1, 20000) > 0) {
        char c = 0;
        if (read(fd, &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    return number;
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string displayFd = std::to_string(pipeFds[1]);
    server_ = fork();
    if (server_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // no stray server if the test dies
        close(pipeFds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        std::vector<const char*> args = {"Xvfb",     "-displayfd",     displayFd.c_str(), "-screen",
                                         "0",        geometry.c_str(), "-nolisten",       "tcp",
                                         "-noreset", nullptr};
        execvp("Xvfb", const_cast<char* const*>(args.data()));
        _exit(127);
    }
    // Must come before the read: while the parent holds a write end, the pipe would never report
    // its end after a failed start.
    close(pipeFds[1]);
    const std::string number = readDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (server_ < 0 || number.empty()) {
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
}
