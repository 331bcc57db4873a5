#pragma once

#include <string>

#include "picture.h"

// Saves an 8-bit RGB PNG; returns false if the file cannot be written.
bool savePng(const Picture& picture, const std::string& path);
