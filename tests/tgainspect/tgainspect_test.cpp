// What a page will show for a file: what kind of file tgainspect takes it
// for, the header rows that the real loader looks at, and its verdict, for
// good files, refused ones, other pictures and files that end early.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "temporary_folder.h"
#include "tga_encoder.h"

namespace {

struct Output {
    std::vector<std::string> lines;
    // Stays -1 when the program could not be started, and is set to -1 when it did not exit by
    // itself, for example on a signal.
    int status = -1;
};

// Runs the program through the shell and collects its standard output; error output is not
// captured. The path is quoted here, but the arguments are pasted in as they are, so a caller
// quotes a file name with spaces and can pass several arguments in one string.
Output run(const std::string& path, const std::string& arguments) {
    Output result;
    FILE* program = popen(("'" + path + "' " + arguments).c_str(), "r");
    if (program == nullptr) {
        return result;
    }
    std::string text;
    char chunk[256];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, program)) > 0;) {
        text.append(chunk, n);
    }
    // pclose waits for the program and returns a wait status, not the exit code: the macros are
    // needed to get the 2 out of a program that ended with 2.
    const int status = pclose(program);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream stream(text);
    // getline drops the line ends, keeps blank lines as empty strings and also takes a last line
    // that has no line end.
    for (std::string line; std::getline(stream, line);) {
        result.lines.push_back(line);
    }
    return result;
}

Output inspect(const std::string& arguments) {
    return run(TGAINSPECT, arguments);
}

// Takes the first part by value, so the append works on a copy and the caller's bytes stay as they
// were.
Bytes joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Shortens a file to its first bytes. resize would pad with zeros if size were larger, so a case
// must ask for less than it has.
Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Stored with 24 bits, this takes 18 bytes of header and 4 x 2 x 3 = 24 of pixels, 42 in all.
const Picture kPicture(4, 2, Rgba{200, 120, 40, 255});
// Only bytes 1 and 2, 0x50 and 0x4e, show up in rows: the PNG case expects them as colour-map type
// 80 and image type 78.
const Bytes kPngStart = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                         0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00};
const Bytes kJpegStart = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 'J',  'F',  'I',  'F',
                          0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};

using namespace std::string_literals;  // bytes with zeros among them

// Takes a std::string, not a char pointer, so that zeros inside the words survive; the cases with
// zeros use the s suffix, as a plain literal would end at the first one.
Bytes text(const std::string& words) {
    return Bytes(words.begin(), words.end());
}

// Row labels in file order. Together they cover the header's 18 bytes, 0 to 17, once each; a label
// such as 12-13 is one field of several bytes.
const std::vector<std::string> kAllOffsets = {"0",     "1",     "2",     "3-7", "8-9",
                                              "10-11", "12-13", "14-15", "16",  "17"};
const std::vector<std::string> kChecked = {"1", "2"};  // all that check 2 looks at
const std::string kReadable =
    "A TGA file: uncompressed true colour, the one image type the loader reads.";
// Begins with a space because it is appended to a finished sentence.
const std::string kLooksAtTwo = " The loader looks at its bytes 1 and 2 only.";

struct InspectCase {
    const char* name;
    // The optional keeps a file that is not there apart from one with no bytes: the first expects
    // code 13, the second 14.
    std::optional<Bytes> file;         // none: there is no such file
    std::string kind;                  // the words of the first line; none without a file
    std::vector<std::string> offsets;  // the rows, by their offsets
    // Whole rows that must be among those printed. A case lists just the ones it is about; offsets
    // already fixes how many rows there are and in what order.
    std::vector<std::string> someRows;
    // The last line, split by tabs. It is either "loads" with width, height, bits, pixel format
    // and what is done with the rows, or "refused" with the loader's error code. With codes 14 to
    // 16, "short" is added when the file ended before the bytes that the failed check needs.
    std::string verdict;
};

void PrintTo(const InspectCase& c, std::ostream* out) {
    *out << c.name;
}

// The constants used here must stay above this table, since objects in one file are initialised in
// order of definition. The codes follow the order of the checks: 14 for bytes 1 and 2, 15 for the
// size, 16 for the depth, 17 for the pixels. A file cut at 13 bytes has half its width, 04 --, so
// it is refused with 15 and "short"; one cut at 14 has the whole width, 00 04 or 4 x 256 = 1024,
// so the width itself is at fault and "short" is absent. "Pixels cut short" keeps 41 of 42 bytes.
const std::vector<InspectCase> kCases = {
    {"Bottom-up 24 bits",
     encodeTga(kPicture, 24),
     kReadable,
     kAllOffsets,
     {"row\t2\t02\timage type\t2: uncompressed true colour", "row\t12-13\t04 00\twidth\t4",
      "row\t16\t18\tbits per pixel\t24: B, G, R",
      "row\t17\t00\timage descriptor\t0: first row is the bottom one, 0 alpha bits"},
     "loads\t4\t2\t24\tRGB\tstored"},
    {"Top-down 32 bits",
     encodeTga(kPicture, 32, RowOrder::topDown),
     kReadable,
     kAllOffsets,
     {"row\t17\t28\timage descriptor\t40: first row is the top one, 8 alpha bits"},
     "loads\t4\t2\t32\tRGBA\tturned over"},
    {"Identification field",
     encodeTga(kPicture, 24, RowOrder::bottomUp, "our own"),
     kReadable,
     kAllOffsets,
     {"row\t0\t07\tidentification-field length\t7 bytes after the header"},
     "loads\t4\t2\t24\tRGB\tstored"},
    {"No such file", std::nullopt, "", {}, {}, "refused\t13"},
    {"Empty", Bytes{}, "An empty file: it has no bytes.", {}, {}, "refused\t14\tshort"},
    {"One byte",
     Bytes{0x00},
     "Too short to be a TGA file: it has 1 byte, and a TGA file's header alone has 18.",
     {},
     {},
     "refused\t14\tshort"},
    {"Two bytes",
     Bytes{0x00, 0x00},
     "Too short to be a TGA file: it has 2 bytes, and a TGA file's header alone has 18." +
         kLooksAtTwo,
     {"1"},
     {"row\t1\t00\tcolour-map type\t0: no colour map"},
     "refused\t14\tshort"},
    {"Ends at offset 13",
     cut(encodeHeader(4, 4, 24), 13),
     kReadable + " It ends after 13 bytes, inside the 18-byte header.",
     {"0", "1", "2", "3-7", "8-9", "10-11", "12-13"},
     {"row\t12-13\t04 --\twidth\t4 (byte 13 missing: read as 0)"},
     "refused\t15\tshort"},
    {"Too wide, ends at offset 14",
     cut(encodeHeader(1024, 4, 24), 14),
     kReadable + " It ends after 14 bytes, inside the 18-byte header.",
     {"0", "1", "2", "3-7", "8-9", "10-11", "12-13"},
     {"row\t12-13\t00 04\twidth\t1024"},
     "refused\t15"},
    {"Ends at offset 16",
     cut(encodeHeader(4, 4, 24), 16),
     kReadable + " It ends after 16 bytes, inside the 18-byte header.",
     {"0", "1", "2", "3-7", "8-9", "10-11", "12-13", "14-15"},
     {"row\t14-15\t04 00\theight\t4"},
     "refused\t16\tshort"},
    {"PNG",
     kPngStart,
     "A PNG picture, not a TGA file." + kLooksAtTwo,
     kChecked,
     {"row\t1\t50\tcolour-map type\t80: unknown", "row\t2\t4e\timage type\t78: unknown"},
     "refused\t14"},
    {"JPEG",
     kJpegStart,
     "A JPEG picture, not a TGA file." + kLooksAtTwo,
     kChecked,
     {},
     "refused\t14"},
    {"GIF",
     text("GIF89a\x04\x00\x02\x00\x80\x00\x00"s),
     "A GIF picture, not a TGA file." + kLooksAtTwo,
     kChecked,
     {},
     "refused\t14"},
    {"BMP",
     joined(text("BM"), Bytes(60, 0)),
     "A BMP picture, not a TGA file." + kLooksAtTwo,
     kChecked,
     {},
     "refused\t14"},
    {"WebP",
     text("RIFF\x1a\x00\x00\x00WEBPVP8L\x0d\x00\x00\x00"s),
     "A WebP picture, not a TGA file." + kLooksAtTwo,
     kChecked,
     {},
     "refused\t14"},
    {"Plain text",
     text("hello, world\n"),
     "Neither a TGA file of a known image type nor a picture of another known format." +
         kLooksAtTwo,
     kChecked,
     {"row\t1\t65\tcolour-map type\t101: unknown", "row\t2\t6c\timage type\t108: unknown"},
     "refused\t14"},
    {"Run-length encoded",
     joined(encodeHeader(4, 2, 24, 10), Bytes(24, 0x80)),
     "A TGA file of an image type the loader does not read: run-length true colour." + kLooksAtTwo,
     kChecked,
     {"row\t1\t00\tcolour-map type\t0: no colour map",
      "row\t2\t0a\timage type\t10: run-length true colour"},
     "refused\t14"},
    {"Colour-mapped",
     joined(encodeHeader(4, 2, 8, 1, 1), Bytes(8, 0)),
     "A TGA file of an image type the loader does not read: colour-mapped." + kLooksAtTwo,
     kChecked,
     {"row\t1\t01\tcolour-map type\t1: a colour map", "row\t2\t01\timage type\t1: colour-mapped"},
     "refused\t14"},
    {"True colour with a colour map",
     joined(encodeHeader(4, 2, 24, 2, 1), Bytes(24, 0)),
     "A TGA file of uncompressed true colour with a colour map, which the loader does not "
     "read: it reads that image type only without one." +
         kLooksAtTwo,
     kChecked,
     {"row\t1\t01\tcolour-map type\t1: a colour map"},
     "refused\t14"},
    {"Run-length, ends at offset 5",
     cut(encodeHeader(4, 2, 24, 10), 5),
     "A TGA file of an image type the loader does not read: run-length true colour. It ends "
     "after 5 bytes, inside the 18-byte header." +
         kLooksAtTwo,
     kChecked,
     {},
     "refused\t14"},
    {"16 bits per pixel",
     joined(encodeHeader(4, 2, 16), Bytes(16, 0x80)),
     kReadable,
     kAllOffsets,
     {"row\t16\t10\tbits per pixel\t16"},
     "refused\t16"},
    {"Width 1024",
     encodeHeader(1024, 2, 24),
     kReadable,
     kAllOffsets,
     {"row\t12-13\t00 04\twidth\t1024"},
     "refused\t15"},
    {"Pixels cut short",
     cut(encodeTga(kPicture, 24), 18 + 4 * 2 * 3 - 1),
     kReadable,
     kAllOffsets,
     {"row\t14-15\t02 00\theight\t2"},
     "refused\t17"},
};

class Inspector : public ::testing::TestWithParam<InspectCase> {};

// The kind line first, then the rows, then the verdict.
TEST_P(Inspector, NamesTheFileThenShowsTheRowsAndTheLoadersVerdict) {
    const InspectCase& c = GetParam();
    TemporaryFolder folder("tgainspect_test");
    // The space in the name makes the test depend on the quotes around the path below.
    const std::string path = folder.file("picked file.tga");
    if (c.file) {
        ASSERT_TRUE(writeFile(path, *c.file));
    }

    const Output output = inspect("'" + path + "'");

    // A refused file still gives status 0, because the verdict is an answer and not an error of
    // tgainspect.
    ASSERT_EQ(output.status, 0);
    // Must stop the test here: back() on an empty list is undefined.
    ASSERT_FALSE(output.lines.empty());
    EXPECT_EQ(output.lines.back(), c.verdict);
    auto first = output.lines.begin();
    // Without a file there is no kind line, so the verdict is the only line and the list of rows
    // comes out empty.
    if (c.file) {
        EXPECT_EQ(*first, "kind\t" + c.kind);
        ++first;
    }
    const std::vector<std::string> rows(first, output.lines.end() - 1);
    std::vector<std::string> offsets;
    for (const std::string& row : rows) {
        EXPECT_EQ(row.rfind("row\t", 0), 0u) << row;
        // Takes the text between the first two tabs. In "row\t12-13\t04 00" it starts at 4, the
        // next tab is at 9, and the 5 characters between are "12-13".
        offsets.push_back(row.substr(4, row.find('\t', 4) - 4));
    }
    // Comparing the whole list catches a row that is extra, missing or out of place, which the
    // search for single rows below cannot.
    EXPECT_EQ(offsets, c.offsets);
    for (const std::string& expected : c.someRows) {
        EXPECT_NE(std::find(rows.begin(), rows.end(), expected), rows.end())
            << "no line \"" << expected << "\" in:\n"
            << ::testing::PrintToString(rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Inspector, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InspectCase>& info) {
                             // gtest accepts only letters, digits and underscores here, so
                             // "Bottom-up 24 bits" becomes "Bottom_up_24_bits". Names must still
                             // differ after that change. The cast is needed because isalnum is
                             // undefined for negative char values.
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// Each image type by its name, whether the loader reads it or not.
TEST(InspectorImageTypes, NamesEachImageType) {
    // 32 and 255 stand for the values without a name; 255 is the largest that the one byte can
    // hold.
    const std::vector<std::pair<int, std::string>> kTypes = {
        {0, "0: no image data"},
        {1, "1: colour-mapped"},
        {2, "2: uncompressed true colour"},
        {3, "3: uncompressed grey"},
        {9, "9: run-length colour-mapped"},
        {10, "10: run-length true colour"},
        {11, "11: run-length grey"},
        {32, "32: unknown"},
        {255, "255: unknown"},
    };
    TemporaryFolder folder("tgainspect_test");
    const std::string path = folder.file("typed.tga");
    for (const auto& [type, words] : kTypes) {
        // Room for two hexadecimal digits and the closing zero: 10 becomes "0a" and 255 becomes
        // "ff".
        char bytes[3];
        std::snprintf(bytes, sizeof bytes, "%02x", type);
        ASSERT_TRUE(writeFile(path, joined(encodeHeader(4, 2, 24, type), Bytes(24, 0))));
        const std::vector<std::string> lines = inspect("'" + path + "'").lines;
        const std::string row = "row\t2\t" + std::string(bytes) + "\timage type\t" + words;
        // Looks for this one row and leaves the verdict aside. The row for byte 2 is expected for
        // readable and unreadable types alike, so one search serves them all.
        EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end())
            << "no line \"" << row << "\" in:\n"
            << ::testing::PrintToString(lines);
    }
}

#ifdef GUIDE_TEXT
// The guide's table of Image.tga, between its marker lines, is what tgaheader
// prints for the file (scripts/docs.sh puts it there), with its bytes
// labelled as hexadecimal.
TEST(GuideTable, IsWhatTgaheaderPrintsForImageTga) {
    std::ifstream guide(GUIDE_TEXT);
    std::vector<std::string> table;
    bool inTable = false;
    for (std::string line; std::getline(guide, line);) {
        if (line.rfind("<!-- header table: end", 0) == 0) {
            break;
        }
        // The order of the steps keeps both marker lines out of the table: the end marker breaks
        // off before this point, and the begin marker sets inTable only after it. Without a begin
        // marker the table stays empty and the comparison below fails.
        if (inTable) {
            table.push_back(line);
        }
        inTable = inTable || line.rfind("<!-- header table: begin", 0) == 0;
    }

    const Output output = run(TGAHEADER, std::string("'") + IMAGE_TGA + "'");

    ASSERT_EQ(output.status, 0);
    ASSERT_FALSE(output.lines.empty());
    // Pins the heading by itself, since the comparison after it would still pass if the guide and
    // the program both lost the word "hex".
    EXPECT_EQ(output.lines.front(), "| Offset | Bytes (hex) | Field | Value |");
    EXPECT_EQ(output.lines, table);
}
#endif

TEST(InspectorUsage, WantsOneFile) {
    // No argument at all, then two: "a b" is not quoted, so the shell splits it. Status 2 sets
    // wrong usage apart from a refused file, which gives 0.
    EXPECT_EQ(inspect("").status, 2);
    EXPECT_EQ(inspect("a b").status, 2);
}

}  // namespace
