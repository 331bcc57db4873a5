// usage: tgaheader FILE
// Prints the 18 header bytes of a TGA file as a Markdown table: where each
// field lies, its bytes in hex, what it means and the value it holds.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr int kHeaderSize = 18;

struct Field {
    int offset;
    int size;
    const char* meaning;
};

// In file order; multi-byte fields are little-endian.
constexpr Field kFields[] = {
    {0, 1, "identification-field length"},
    {1, 1, "colour-map type"},
    {2, 1, "image type"},
    {3, 5, "colour-map layout (first entry, length, entry size)"},
    {8, 2, "x origin"},
    {10, 2, "y origin"},
    {12, 2, "width"},
    {14, 2, "height"},
    {16, 1, "bits per pixel"},
    {17, 1, "image descriptor"},
};

int valueOf(const unsigned char* header, const Field& field) {
    return field.size == 2 ? header[field.offset] + header[field.offset + 1] * 256
                           : header[field.offset];
}

std::string hexBytes(const unsigned char* header, const Field& field) {
    std::string text;
    for (int i = 0; i < field.size; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x", header[field.offset + i]);
        text += (i > 0 ? " " : "") + std::string(byte);
    }
    return text;
}

std::string offsets(const Field& field) {
    const std::string first = std::to_string(field.offset);
    return field.size == 1 ? first : first + "-" + std::to_string(field.offset + field.size - 1);
}

// The value as a reader wants it, with what it means where that helps.
std::string describe(const unsigned char* header, const Field& field) {
    const int value = valueOf(header, field);
    const std::string number = std::to_string(value);
    switch (field.offset) {
        case 0:
            return value == 0 ? "0: no identification field" : number + " bytes after the header";
        case 1:
            return value == 0 ? "0: no colour map" : number + ": a colour map";
        case 2:
            return value == 2 ? "2: uncompressed true colour" : number;
        case 3:
            return "not read";
        case 8:
        case 10:
            return number + " (not read)";
        case 16:
            return number + (value == 24 ? ": B, G, R" : value == 32 ? ": B, G, R, A" : "");
        case 17:
            return number +
                   ((value & 0x20) != 0 ? ": first row is the top one"
                                        : ": first row is the bottom one") +
                   ", " + std::to_string(value & 0x0f) + " alpha bits";
        default:
            return number;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tgaheader FILE\n";
        return 2;
    }
    unsigned char header[kHeaderSize] = {};
    std::ifstream file(argv[1], std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(header), kHeaderSize)) {
        std::cerr << "tgaheader: cannot read 18 bytes from " << argv[1] << "\n";
        return 1;
    }
    std::cout << "| Offset | Bytes | Field | Value |\n|---|---|---|---|\n";
    for (const Field& field : kFields) {
        std::cout << "| " << offsets(field) << " | `" << hexBytes(header, field) << "` | "
                  << field.meaning << " | " << describe(header, field) << " |\n";
    }
    return 0;
}
