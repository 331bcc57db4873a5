// What a page will show for a file: tgainspect's header rows and the real
// loader's verdict, for good files, refused ones and files that end early.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "temporary_folder.h"
#include "tga_encoder.h"

namespace {

struct Output {
    std::vector<std::string> lines;
    int status = -1;
};

Output inspect(const std::string& arguments) {
    Output result;
    FILE* program = popen(("'" + std::string(TGAINSPECT) + "' " + arguments).c_str(), "r");
    if (program == nullptr) {
        return result;
    }
    std::string text;
    char chunk[256];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, program)) > 0;) {
        text.append(chunk, n);
    }
    const int status = pclose(program);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        result.lines.push_back(line);
    }
    return result;
}

Bytes joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

const Picture kPicture(4, 2, Rgba{200, 120, 40, 255});
const Bytes kPngStart = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                         0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00};

struct InspectCase {
    const char* name;
    std::optional<Bytes> file;  // none: there is no such file
    std::string verdict;
    std::vector<std::string> someRows;
};

void PrintTo(const InspectCase& c, std::ostream* out) {
    *out << c.name;
}

const std::vector<InspectCase> kCases = {
    {"Bottom-up 24 bits",
     encodeTga(kPicture, 24),
     "loads\t4\t2\t24\tRGB\tstored",
     {"row\t12-13\t04 00\twidth\t4", "row\t16\t18\tbits per pixel\t24: B, G, R",
      "row\t17\t00\timage descriptor\t0: first row is the bottom one, 0 alpha bits"}},
    {"Top-down 32 bits",
     encodeTga(kPicture, 32, RowOrder::topDown),
     "loads\t4\t2\t32\tRGBA\tturned over",
     {"row\t17\t28\timage descriptor\t40: first row is the top one, 8 alpha bits"}},
    {"Identification field",
     encodeTga(kPicture, 24, RowOrder::bottomUp, "our own"),
     "loads\t4\t2\t24\tRGB\tstored",
     {"row\t0\t07\tidentification-field length\t7 bytes after the header"}},
    {"No such file", std::nullopt, "refused\t13", {}},
    {"Empty",
     Bytes{},
     "refused\t14",
     {"row\t1\t--\tcolour-map type\t0: no colour map (missing: read as 0)",
      "row\t3-7\t-- -- -- -- --\tcolour-map layout (first entry, length, entry size)\tnot "
      "read (missing)",
      "row\t8-9\t-- --\tx origin\t0 (not read; missing)"}},
    {"Two bytes",
     Bytes{0x00, 0x00},
     "refused\t14",
     {"row\t1\t00\tcolour-map type\t0: no colour map",
      "row\t2\t--\timage type\t0 (missing: read as 0)"}},
    {"Ends at offset 13",
     cut(encodeHeader(4, 4, 24), 13),
     "refused\t15",
     {"row\t12-13\t04 --\twidth\t4 (byte 13 missing: read as 0)",
      "row\t14-15\t-- --\theight\t0 (missing: read as 0)"}},
    {"PNG",
     kPngStart,
     "refused\t14",
     {"row\t0\t89\tidentification-field length\t137 bytes after the header",
      "row\t1\t50\tcolour-map type\t80: a colour map"}},
    {"Run-length encoded",
     joined(encodeHeader(4, 2, 24, 10), Bytes(24, 0x80)),
     "refused\t14",
     {"row\t2\t0a\timage type\t10"}},
    {"16 bits per pixel",
     joined(encodeHeader(4, 2, 16), Bytes(16, 0x80)),
     "refused\t16",
     {"row\t16\t10\tbits per pixel\t16"}},
    {"Width 1024", encodeHeader(1024, 2, 24), "refused\t15", {"row\t12-13\t00 04\twidth\t1024"}},
    {"Pixels cut short",
     cut(encodeTga(kPicture, 24), 18 + 4 * 2 * 3 - 1),
     "refused\t17",
     {"row\t14-15\t02 00\theight\t2"}},
};

class Inspector : public ::testing::TestWithParam<InspectCase> {};

TEST_P(Inspector, PrintsTheHeaderRowsThenTheLoadersVerdict) {
    const InspectCase& c = GetParam();
    TemporaryFolder folder("tgainspect_test");
    const std::string path = folder.file("picked file.tga");
    if (c.file) {
        ASSERT_TRUE(writeFile(path, *c.file));
    }

    const Output output = inspect("'" + path + "'");

    ASSERT_EQ(output.status, 0);
    ASSERT_FALSE(output.lines.empty());
    EXPECT_EQ(output.lines.back(), c.verdict);
    const std::vector<std::string> rows(output.lines.begin(), output.lines.end() - 1);
    EXPECT_EQ(rows.size(), c.file ? 10u : 0u);
    for (const std::string& row : rows) {
        EXPECT_EQ(row.rfind("row\t", 0), 0u) << row;
    }
    for (const std::string& expected : c.someRows) {
        EXPECT_NE(std::find(rows.begin(), rows.end(), expected), rows.end())
            << "no line \"" << expected << "\" in:\n"
            << ::testing::PrintToString(rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Inspector, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InspectCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(InspectorUsage, WantsOneFile) {
    EXPECT_EQ(inspect("").status, 2);
    EXPECT_EQ(inspect("a b").status, 2);
}

}  // namespace
