// A line of one style is drawn from its kept shaping: the pixels are those
// of its first drawing and of the same line drawn run by run.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

namespace {

using plat::AttributedString;
using plat::Color;
using plat::Font;
using plat::TextAlignment;

// In the units drawn() lays out in: its text box starts at (4, 3) and is 211 by 24, so 5 are left
// free on the right and 3 above and below.
constexpr double kWidth = 220, kHeight = 30;

// Each call paints a fresh image white before the text, so two results can differ only through how
// the text itself was drawn.
plat::ImagePtr drawn(const AttributedString& text, bool flipped) {
    auto image = plat::Image::make({kWidth, kHeight});
    plat::GraphicsContext context(*image, flipped);
    context.fillRect(plat::Rect(0, 0, kWidth, kHeight), Color::white(1));
    context.drawAttributedString(text, plat::Rect(4, 3, kWidth - 9, kHeight - 6));
    return image;
}

// Compares exactly, with no tolerance for blended edges. The bounds come from `a` alone, so `b`
// must be at least as large.
int differingPixels(const plat::Image& a, const plat::Image& b) {
    int differing = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) ++differing;
    return differing;
}

// Meant for black text on white: a pixel counts once its red falls below one half. Pure red ink
// would never be counted.
int inkedPixels(const plat::Image& image) {
    int inked = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (image.pixelAt(x, y).red < 0.5) ++inked;
    return inked;
}

}  // namespace

TEST(TextDrawing, AKeptLineDrawsThePixelsOfItsFirstDrawingAndOfItsRuns) {
    const std::string texts[] = {"Create Group Chat", "User 4999", "Add Contact", "Back"};
    const Font fonts[] = {Font::named("HelveticaNeue", 13), Font::named("HelveticaNeue-Medium", 12),
                          Font::named("HelveticaNeue-Bold", 16), Font::named("Lucida Grande", 11)};
    const TextAlignment alignments[] = {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right};
    for (const std::string& text : texts)
        for (const Font& font : fonts)
            for (const TextAlignment alignment : alignments)
                for (const bool flipped : {false, true}) {
                    SCOPED_TRACE(text + " in " + font.name() + " " + std::to_string(font.pointSize()) + " aligned " +
                                 std::to_string(int(alignment)) + (flipped ? " flipped" : ""));
                    const plat::TextStyle style{font, Color::black(), {}, {}, {}, int(alignment)};
                    const AttributedString whole(text, style);
                    // A link on the last word makes a second run of the same look.
                    AttributedString split(text, style);
                    // With no space, rfind gives npos, which becomes -1 here, so "Back" skips the
                    // split comparison. In "Create Group Chat" the last space is at 12 and the
                    // link covers {13, 4}, "Chat".
                    const int64_t space = int64_t(text.rfind(' '));
                    if (space > 0) split.setLink(std::string("x"), {space + 1, int64_t(text.size()) - space - 1});
                    const auto first = drawn(whole, flipped);
                    const auto again = drawn(whole, flipped);
                    // Two blank images would also compare equal, so some ink has to be there
                    // first.
                    EXPECT_GT(inkedPixels(*first), 10);
                    EXPECT_EQ(differingPixels(*first, *again), 0);
                    if (space > 0) {
                        // If the link did not split the line, the comparison below would only
                        // repeat the one-run drawing.
                        ASSERT_EQ(split.runs().size(), 2u);
                        EXPECT_EQ(differingPixels(*first, *drawn(split, flipped)), 0);
                    }
                }
}

namespace {

// Runs of one font in different colours: the ink lies where the line drawn
// in one colour has it, and each run's ink is in its own colour.
TEST(TextDrawing, RunsOfOneFontInTwoColoursInkTheLinesPixelsEachInItsColour) {
    const Color red = Color::rgb(1, 0, 0), blue = Color::rgb(0, 0, 1);
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "upright");
        const plat::TextStyle style{Font::named("HelveticaNeue", 13), red, {}, {}, {}, int(TextAlignment::Left)};
        AttributedString coloured("Create Group Chat", style);
        // Characters 7 to 11 are "Group", which leaves three runs: red "Create ", blue "Group" and
        // red " Chat".
        coloured.setForegroundColor(blue, {7, 5});
        ASSERT_EQ(coloured.runs().size(), 3u);
        const auto two = drawn(coloured, flipped);
        const auto one = drawn(AttributedString("Create Group Chat", style), flipped);
        // The maxima start at -1, so a colour that inks nothing fails the checks after the loop.
        int redMin = int(kWidth), redMax = -1, blueMin = int(kWidth), blueMax = -1;
        for (int y = 0; y < two->pixelHeight(); ++y)
            for (int x = 0; x < two->pixelWidth(); ++x) {
                const Color a = two->pixelAt(x, y), b = one->pixelAt(x, y);
                // Red and blue both have no green while white has it in full, so green measures
                // the ink alike for either colour.
                const bool inkedTwo = a.green < 0.5, inkedOne = b.green < 0.5;
                EXPECT_EQ(inkedTwo, inkedOne) << x << "," << y;
                if (!inkedTwo) continue;
                if (a.blue > a.red) blueMin = std::min(blueMin, x), blueMax = std::max(blueMax, x);
                else redMin = std::min(redMin, x), redMax = std::max(redMax, x);
            }
        ASSERT_GE(blueMax, 0);
        ASSERT_GE(redMax, 0);
        // Red lies on both sides of blue, so its extent must begin before the blue one and end
        // after it.
        EXPECT_LT(redMin, blueMin);
        EXPECT_LT(blueMax, redMax);
    }
}

}  // namespace
