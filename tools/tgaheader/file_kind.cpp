#include "file_kind.h"

#include <string_view>

#include "header_table.h"

namespace {

// Pictures of other formats, by the bytes that every such file starts with
// (and, for WebP, the ones at offset 8). None of them has colour-map type 0
// and image type 2, so the loader refuses each of them at its second check.
struct Signature {
    const char* format;
    std::string_view start;
    std::string_view atEight;
};

using namespace std::string_view_literals;  // signatures with zero bytes in them

constexpr Signature kSignatures[] = {
    {"PNG", "\x89PNG\r\n\x1a\n"sv, ""sv},
    {"JPEG", "\xff\xd8\xff"sv, ""sv},
    {"GIF", "GIF8"sv, ""sv},
    {"BMP", "BM"sv, ""sv},
    {"WebP", "RIFF"sv, "WEBP"sv},
    {"TIFF", "II*\0"sv, ""sv},
    {"TIFF", "MM\0*"sv, ""sv},
};

bool startsWith(std::string_view file, std::size_t at, std::string_view bytes) {
    return file.size() >= at + bytes.size() && file.substr(at, bytes.size()) == bytes;
}

const char* otherFormat(std::string_view file) {
    for (const Signature& signature : kSignatures) {
        if (startsWith(file, 0, signature.start) &&
            (signature.atEight.empty() || startsWith(file, 8, signature.atEight))) {
            return signature.format;
        }
    }
    return nullptr;
}

std::string bytesCount(std::size_t size) {
    return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

// A TGA file has no mark of its own: a file is taken for one when its
// colour-map type (byte 1) and image type (byte 2) are known ones.
bool looksLikeATga(int colourMapType, int imageType) {
    return colourMapType <= 1 && imageTypeName(imageType) != nullptr;
}

std::string tgaKind(int colourMapType, int imageType, bool loaderReadsItsType) {
    const std::string type = imageTypeName(imageType);
    if (loaderReadsItsType) {
        return "A TGA file: " + type + ", the one image type the loader reads.";
    }
    const bool mapOfItsOwn = colourMapType == 1 && imageType != 1 && imageType != 9;
    // The loader's own image type (2), refused only for the map beside it.
    if (mapOfItsOwn && imageType == 2) {
        return "A TGA file of " + type +
               " with a colour map, which the loader does not read: it reads that image type "
               "only without one.";
    }
    return "A TGA file of an image type the loader does not read: " + type +
           (mapOfItsOwn ? ", with a colour map." : ".");
}

}  // namespace

std::string fileKind(const unsigned char* start, std::size_t size, bool loaderReadsItsType) {
    const std::string_view file(reinterpret_cast<const char*>(start),
                                size < kTgaHeaderSize ? size : kTgaHeaderSize);
    if (size == 0) {
        return "An empty file: it has no bytes.";
    }
    if (const char* format = otherFormat(file)) {
        return std::string("A ") + format + " picture, not a TGA file.";
    }
    if (size < 3) {
        return "Too short to be a TGA file: it has " + bytesCount(size) +
               ", and a TGA file's header alone has " + std::to_string(kTgaHeaderSize) + ".";
    }
    if (!looksLikeATga(start[1], start[2])) {
        return "Neither a TGA file of a known image type nor a picture of another known format.";
    }
    std::string kind = tgaKind(start[1], start[2], loaderReadsItsType);
    if (size < kTgaHeaderSize) {
        kind += " It ends after " + bytesCount(size) + ", inside the " +
                std::to_string(kTgaHeaderSize) + "-byte header.";
    }
    return kind;
}
