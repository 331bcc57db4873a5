// The guide's overlay panels come from the real masking program: drawn again
// here, they must match the committed ones, so that a change to the drawing
// that is not carried into the guide (make docs) fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "overlay_panels.h"
#include "png_file.h"
#include "temporary_folder.h"

namespace {

// The same renderer on the same images draws the same pixels; the tolerance
// only absorbs a driver's rounding.
constexpr double kMeanDifference = 1.0;  // per channel, of 255
constexpr double kStrayShare = 0.005;    // texels that differ by more than kStray
constexpr int kStray = 24;

::testing::AssertionResult matches(const Picture& drawn, const Picture& committed) {
    if (drawn.width() != committed.width() || drawn.height() != committed.height()) {
        return ::testing::AssertionFailure()
               << "drawn at " << drawn.width() << " x " << drawn.height() << ", committed at "
               << committed.width() << " x " << committed.height();
    }
    double sum = 0;
    int stray = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const Rgba& a = drawn.at(x, y);
            const Rgba& b = committed.at(x, y);
            const int dr = std::abs(a.r - b.r), dg = std::abs(a.g - b.g), db = std::abs(a.b - b.b);
            sum += dr + dg + db;
            stray += std::max({dr, dg, db}) > kStray ? 1 : 0;
        }
    }
    const double texels = static_cast<double>(drawn.width()) * drawn.height();
    const double mean = sum / (texels * 3);
    const double strayShare = stray / texels;
    if (mean < kMeanDifference && strayShare < kStrayShare) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "mean difference " << mean << " per channel, "
                                         << strayShare * 100 << "% of texels differ";
}

TEST(GuidePictures, OverlayPanelsAreWhatTheProgramDrawsToday) {
    TemporaryFolder scratch("guide_test");

    for (const Panel& panel :
         drawOverlayPanels(MASKING_BINARY, IMAGE_FOLDER, scratch.path().string())) {
        const std::string path = std::string(GUIDE_PICTURES) + "/" + panel.name + ".png";
        const std::optional<Picture> committed = loadPng(path);
        ASSERT_TRUE(committed.has_value()) << "cannot read " << path;
        EXPECT_TRUE(matches(panel.picture, *committed))
            << panel.name << ": run make docs and commit the pictures";
    }
}

}  // namespace
