/*
 * Turns the first bytes of a TGA file into rows of text, one for each header field that has at
 * least its first byte. A constant table gives each field's place and name, and headerTable()
 * walks it, asking one helper for each column. The helpers work on a zero-padded copy of the
 * header, and are told how many bytes are real so that they can mark the rest as missing.
 */
#include "header_table.h"

#include <algorithm>
#include <cstdio>

namespace {

// The offset also serves as the field's identity: describe() and valueInWords() choose their
// wording by it, so a change to the table must be matched there.
struct Field {
    std::size_t offset;
    std::size_t size;
    const char* name;
    bool readByLoader;  // false: the loader passes over it
};

// In file order; multi-byte fields are little-endian.
constexpr Field kFields[kTgaHeaderFields] = {
    {0, 1, "identification-field length", true},
    {1, 1, "colour-map type", true},
    {2, 1, "image type", true},
    {3, 5, "colour-map layout (first entry, length, entry size)", false},
    {8, 2, "x origin", false},
    {10, 2, "y origin", false},
    {12, 2, "width", true},
    {14, 2, "height", true},
    {16, 1, "bits per pixel", true},
    {17, 1, "image descriptor", true},
};

std::string offsets(const Field& field) {
    const std::string first = std::to_string(field.offset);
    // The end is inclusive: offset 12 with size 2 gives "12-13".
    return field.size == 1 ? first : first + "-" + std::to_string(field.offset + field.size - 1);
}

std::string hexBytes(const unsigned char* header, std::size_t present, const Field& field) {
    std::string text;
    for (std::size_t i = field.offset; i < field.offset + field.size; ++i) {
        char byte[3] = "--";
        // The copy holds 0 for a missing byte, so the dashes have to come from the count, not from
        // the byte.
        if (i < present) {
            std::snprintf(byte, sizeof byte, "%02x", header[i]);
        }
        text += (i > field.offset ? " " : "") + std::string(byte);
    }
    return text;
}

// The field's value with its missing bytes as 0, as the loader reads it.
int valueOf(const unsigned char* header, const Field& field) {
    // Bytes 2c 01 give 44 + 1 * 256 = 300. The five-byte colour-map layout yields its first byte
    // only, which does no harm as describe() shows no number for it.
    return field.size == 2 ? header[field.offset] + header[field.offset + 1] * 256
                           : header[field.offset];
}

// What the value means, where that helps.
std::string describe(const unsigned char* header, const Field& field) {
    const int value = valueOf(header, field);
    const std::string number = std::to_string(value);
    switch (field.offset) {
        case 0:
            return value == 0 ? "0: no identification field" : number + " bytes after the header";
        case 1:
            return number + (value == 0   ? ": no colour map"
                             : value == 1 ? ": a colour map"
                                          : ": unknown");
        case 2:
            // The name is null for an unknown type, and null must not be added to a string.
            return number + ": " + (imageTypeName(value) ? imageTypeName(value) : "unknown");
        case 3:
            return "not read";
        case 16:
            return number + (value == 24 ? ": B, G, R" : value == 32 ? ": B, G, R, A" : "");
        case 17:
            // A value of 0x28 reads "40: first row is the top one, 8 alpha bits".
            return number +
                   ((value & 0x20) != 0 ? ": first row is the top one"
                                        : ": first row is the bottom one") +
                   ", " + std::to_string(value & 0x0f) + " alpha bits";
        default:
            return number;
    }
}

// "bytes 5-7 missing" for a field that the file ends inside; empty for one
// that is all there.
std::string missingPart(std::size_t present, const Field& field) {
    const std::size_t end = field.offset + field.size;
    if (present >= end) {
        return "";
    }
    // The first missing byte is the count of those present, which lies inside the field because
    // headerTable() skips fields that have not begun. With 6 bytes, the layout at 3 to 7 gives
    // "bytes 6-7 missing".
    const std::string first = std::to_string(present);
    return present + 1 == end ? "byte " + first + " missing"
                              : "bytes " + first + "-" + std::to_string(end - 1) + " missing";
}

// The value in words, then in brackets whether the loader passes over it and
// what of it the file lacks.
std::string valueInWords(const unsigned char* header, std::size_t present, const Field& field) {
    const std::string missing = missingPart(present, field);
    std::string notes;
    if (field.readByLoader) {
        // A file of 13 bytes whose last is 40 in hex has the width "64 (byte 13 missing: read as
        // 0)".
        notes = missing.empty() ? "" : missing + ": read as 0";
    } else if (field.offset == 3) {
        notes = missing;  // "not read" already says what the loader makes of it
    } else {
        notes = missing.empty() ? "not read" : "not read; " + missing;
    }
    const std::string words = describe(header, field);
    return notes.empty() ? words : words + " (" + notes + ")";
}

}  // namespace

std::vector<HeaderRow> headerTable(const unsigned char* bytes, std::size_t size) {
    const std::size_t present = std::min(size, kTgaHeaderSize);
    // The zeros stand in for missing bytes, so the helpers can read all 18 positions of a short
    // file.
    unsigned char header[kTgaHeaderSize] = {};
    std::copy(bytes, bytes + present, header);

    std::vector<HeaderRow> rows;
    for (const Field& field : kFields) {
        // Fields that start past the end get no row, so an empty file gives an empty table.
        if (field.offset < present) {
            rows.push_back({field.offset, offsets(field), hexBytes(header, present, field),
                            field.name, valueInWords(header, present, field)});
        }
    }
    return rows;
}

const char* imageTypeName(int imageType) {
    // The names are literals that last as long as the program, so callers have nothing to free.
    switch (imageType) {
        case 0:
            return "no image data";
        case 1:
            return "colour-mapped";
        case 2:
            return "uncompressed true colour";
        case 3:
            return "uncompressed grey";
        case 9:
            return "run-length colour-mapped";
        case 10:
            return "run-length true colour";
        case 11:
            return "run-length grey";
        default:
            return nullptr;
    }
}
