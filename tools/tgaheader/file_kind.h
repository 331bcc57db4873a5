// What kind of file the loader was given, in a sentence for a learner, from
// its first bytes alone.
#pragma once

#include <cstddef>
#include <string>

// `start` holds the file's first `size` bytes; a file longer than the TGA
// header needs only its first 18. `loaderReadsItsType`: the loader passed the
// file's colour-map and image types, so it is a TGA file of the one kind that
// the loader reads.
std::string fileKind(const unsigned char* start, std::size_t size, bool loaderReadsItsType);
