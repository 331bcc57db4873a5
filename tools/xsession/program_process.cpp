#include "program_process.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// The emulator's command line, split at spaces, then the program's own.
std::vector<std::string> commandLine(const std::string& binary,
                                     const std::vector<std::string>& args) {
    std::vector<std::string> words;
    if (const char* emulator = getenv("PROGRAM_EMULATOR")) {
        std::istringstream prefix(emulator);
        for (std::string word; prefix >> word;) {
            words.push_back(word);
        }
    }
    words.push_back(binary);
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

}  // namespace

ProgramProcess::ProgramProcess(const std::string& binary, const std::string& folder,
                               const std::string& display, const std::vector<std::string>& args) {
    const std::vector<std::string> command = commandLine(binary, args);
    int pipeFds[2];
    // Closed, on both sides, once the child has become the command: the
    // constructor returns only then, so that what a caller does next (a
    // signal sent at once) reaches the command, not the child before exec.
    int startedFds[2];
    if (pipe(pipeFds) != 0 || pipe2(startedFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The program starts as from a terminal's shell, whatever this process
    // was started by: a job started in the background by a script ignores
    // INT and QUIT, and an ignored signal stays ignored across exec. They are
    // blocked across the fork, so that one sent at once waits, pending, until
    // the child has taken the default actions back, rather than being lost.
    const int kSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE};
    sigset_t held;
    sigset_t before;
    sigemptyset(&held);
    for (const int number : kSignals) {
        sigaddset(&held, number);
    }
    pthread_sigmask(SIG_BLOCK, &held, &before);
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (const int number : kSignals) {
            signal(number, SIG_DFL);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        setenv("DISPLAY", display.c_str(), 1);
        // Mesa's software rasteriser: the same pixels on every machine.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // The sanitizer run keeps GL's driver loaded to the end, so that leak
        // reports can name it (see tests/CMakeLists.txt).
        if (const char* preload = getenv("PROGRAM_PRELOAD")) {
            setenv("LD_PRELOAD", preload, 1);
        }
        std::vector<char*> argv;
        for (const std::string& word : command) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    close(startedFds[1]);
    if (pid_ > 0) {
        char ignored;
        while (read(startedFds[0], &ignored, 1) < 0 && errno == EINTR) {
        }
    }
    close(startedFds[0]);
    close(pipeFds[1]);
    outputFd_ = pipeFds[0];
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    fcntl(outputFd_, F_SETFL, O_NONBLOCK);
}

ProgramProcess::~ProgramProcess() {
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(outputFd_);
}

void ProgramProcess::sendSignal(int number) {
    if (running()) {
        kill(pid_, number);
    }
}

bool ProgramProcess::running() {
    if (status_) {
        return false;
    }
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) != pid_) {
        return true;
    }
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    drainOutput(true);
    return false;
}

std::optional<int> ProgramProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running() && std::chrono::steady_clock::now() < deadline) {
        drainOutput(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

const std::string& ProgramProcess::output() {
    drainOutput(!running());
    return output_;
}

void ProgramProcess::drainOutput(bool untilEnd) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(outputFd_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || !untilEnd) {
            return;  // end of output, or nothing more for now
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}
