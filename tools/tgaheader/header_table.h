// The 18-byte TGA header as a table of its ten fields: where each lies, its
// bytes in hex, its name and its value in words. One source for the guide's
// Markdown table (tgaheader) and the page that shows any file's header
// (tgainspect), so that both say the same thing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr std::size_t kTgaHeaderSize = 18;
constexpr std::size_t kTgaHeaderFields = 10;

struct HeaderRow {
    std::size_t offset;   // of the field's first byte
    std::string offsets;  // "2", or "12-13" for a field of more than one byte
    std::string bytes;    // "00 01"; a byte that the file lacks shows as "--"
    std::string field;    // "width"
    std::string value;    // "256", with what it means where that helps
};

// The rows for a file's first `size` bytes (at most 18 are looked at), in
// file order: one for each field that the file has at least in part. A field
// that it ends inside says so, and is described as the loader reads it, with
// the missing bytes as 0.
std::vector<HeaderRow> headerTable(const unsigned char* bytes, std::size_t size);

// The image type (header byte 2) in words, "run-length true colour"; null for
// any type but the seven that the guide names.
const char* imageTypeName(int imageType);
