// usage: tgaheader FILE
// Prints the 18 header bytes of a TGA file as a Markdown table: where each
// field lies, its bytes in hex, what it means and the value it holds. A file
// shorter than the header gets the rows of the fields that it has, the
// missing bytes of the last one marked.
#include <cstdio>

#include "header_table.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: tgaheader FILE\n", stderr);
        return 2;
    }
    FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "tgaheader: cannot open %s\n", argv[1]);
        return 1;
    }
    unsigned char header[kTgaHeaderSize] = {};
    const std::size_t size = std::fread(header, 1, sizeof header, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        std::fprintf(stderr, "tgaheader: cannot read %s\n", argv[1]);
        return 1;
    }
    std::fputs("| Offset | Bytes (hex) | Field | Value |\n|---|---|---|---|\n", stdout);
    for (const HeaderRow& row : headerTable(header, size)) {
        std::printf("| %s | `%s` | %s | %s |\n", row.offsets.c_str(), row.bytes.c_str(),
                    row.field.c_str(), row.value.c_str());
    }
    return 0;
}
