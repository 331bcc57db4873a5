// Loader cases that need what POSIX systems have: named pipes, devices, other
// users, and a running program's file. Each load runs in a child process, so
// that a load that blocks fails the test instead of hanging it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "temporary_folder.h"
#include "tga.h"
#include "tga_encoder.h"

namespace {

constexpr uid_t kNobody = 65534;

// readTGA's result in a child process (as `user` when given), or nothing if
// the child had not finished within two seconds.
std::optional<int> loadInChild(const std::string& path, std::optional<uid_t> user = {}) {
    const pid_t child = fork();
    if (child == 0) {
        if (user && setuid(*user) != 0) {
            _exit(99);
        }
        TGA image;
        _exit(image.readTGA(path.c_str()));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

struct SpecialFile {
    const char* name;
    // Makes the file in the folder and gives its path.
    std::function<std::string(const TemporaryFolder&)> make;
    int code;
    bool asOrdinaryUser;  // root may read any file
};

void PrintTo(const SpecialFile& f, std::ostream* out) {
    *out << f.name;
}

class TgaLoadOnPosix : public ::testing::TestWithParam<SpecialFile> {
protected:
    TemporaryFolder folder_{"tga_posix_test"};
};

TEST_P(TgaLoadOnPosix, AnswersAtOnceWithItsCode) {
    const SpecialFile& special = GetParam();
    const std::string path = special.make(folder_);
    ASSERT_FALSE(path.empty());
    std::optional<uid_t> user;
    if (special.asOrdinaryUser && geteuid() == 0) {
        user = kNobody;
    }

    const std::optional<int> code = loadInChild(path, user);

    ASSERT_TRUE(code.has_value()) << "the load did not return";
    EXPECT_EQ(*code, special.code);
}

const Bytes kValidImage = [] {
    Bytes bytes = encodeHeader(4, 8, 24);
    bytes.resize(bytes.size() + 4 * 8 * 3);
    return bytes;
}();

INSTANTIATE_TEST_SUITE_P(
    Files, TgaLoadOnPosix,
    ::testing::Values(
        // Opening a pipe for reading waits for a writer, which never comes.
        SpecialFile{"named_pipe",
                    [](const TemporaryFolder& folder) {
                        const std::string path = folder.file("pipe.tga");
                        return mkfifo(path.c_str(), 0644) == 0 ? path : "";
                    },
                    TGA::cannotOpen, false},
        SpecialFile{"device", [](const TemporaryFolder&) { return std::string("/dev/null"); },
                    TGA::cannotOpen, false},
        SpecialFile{"unreadable_file",
                    [](const TemporaryFolder& folder) {
                        const std::string path = folder.file("secret.tga");
                        const bool made = writeFile(path, kValidImage) &&
                                          chmod(path.c_str(), 0000) == 0 &&
                                          chmod(folder.path().c_str(), 0755) == 0;
                        return made ? path : "";
                    },
                    TGA::cannotOpen, true},
        // Nobody may open a running program for writing, so reaching the type
        // check proves that the loader asked for reading alone.
        SpecialFile{"running_program",
                    [](const TemporaryFolder&) { return std::string("/proc/self/exe"); },
                    TGA::notTrueColour, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
