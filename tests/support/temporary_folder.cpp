/*
 * Makes a folder with a random number after the prefix, trying up to 100 names, and removes it at
 * the end.
 */
#include "temporary_folder.h"

#include <random>
#include <stdexcept>
#include <system_error>

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / (prefix + "." + std::to_string(random()));
        // Returns false when the folder already exists, so a folder made by someone else is never
        // taken over and later removed.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}
