#pragma once

#include <optional>
#include <string>

#include "picture.h"

// Saves an 8-bit RGB PNG; returns false if the file cannot be written.
bool savePng(const Picture& picture, const std::string& path);

// Reads a PNG of any format as 8-bit RGBA; nothing if it cannot be read.
std::optional<Picture> loadPng(const std::string& path);
