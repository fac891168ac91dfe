// Laid-out text: the character under a point and the rectangles of a range,
// on one line and wrapped, and that both agree with each other.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLayout.h"

using namespace plat;

namespace {

AttributedString layoutText(const std::string& s) {
    TextStyle style;
    style.font = Font::named("Helvetica", 14);
    return AttributedString(s, style);
}

Point centre(const Rect& r) { return {r.minX() + r.width() / 2, r.minY() + r.height() / 2}; }

}  // namespace

TEST(TextLayout, EachCharacterIsFoundAtTheCentreOfItsOwnRectangle) {
    const AttributedString s = layoutText("Hello wide world, again and again");
    TextLayout layout(s, {90, 1e9}, 2.0);
    ASSERT_GT(layout.lineCount(), 1);  // wrapped
    for (int64_t i = 0; i < s.length(); ++i) {
        const auto rects = layout.rectsForRange({i, 1});
        ASSERT_EQ(rects.size(), 1u) << i;
        if (s.text()[size_t(i)] == u' ') continue;  // a space at a wrap has no width
        EXPECT_EQ(layout.characterIndexAtPoint(centre(rects[0])), i) << i;
        EXPECT_GE(rects[0].minX(), 2.0) << "padding";
        EXPECT_LE(rects[0].maxX(), 88.0 + 0.5) << i;
    }
}

TEST(TextLayout, ARangeAcrossAWrapGivesOneRectanglePerLine) {
    const AttributedString s = layoutText("aaaa bbbb cccc dddd eeee ffff");
    TextLayout layout(s, {60, 1e9});
    const int lines = layout.lineCount();
    ASSERT_GE(lines, 2);
    const auto all = layout.rectsForRange({0, s.length()});
    ASSERT_EQ(int(all.size()), lines);
    for (size_t i = 1; i < all.size(); ++i) EXPECT_GT(all[i].minY(), all[i - 1].minY());
    EXPECT_NEAR(layout.usedSize().height, all.back().maxY(), 0.01);

    EXPECT_TRUE(layout.rectsForRange({3, 0}).empty());
    EXPECT_TRUE(layout.rectsForRange({TextRange::kNotFound, 0}).empty());
    EXPECT_EQ(layout.rectsForRange({-5, 1000}).size(), all.size());  // clamped
}

TEST(TextLayout, PointsOutsideTheLinesAndEdgeTexts) {
    TextLayout empty(layoutText(""), {100, 100});
    EXPECT_EQ(empty.characterIndexAtPoint({1, 1}), -1);
    EXPECT_EQ(empty.usedSize(), Size(0, 0));

    const AttributedString s = layoutText("ab\ncd");
    TextLayout twoLines(s, {200, 1e9});
    EXPECT_EQ(twoLines.lineCount(), 2);
    EXPECT_EQ(twoLines.characterIndexAtPoint({-10, -10}), 0);       // above and left: first character
    EXPECT_EQ(twoLines.characterIndexAtPoint({500, 5}), 2);         // past the end of the first line
    EXPECT_EQ(twoLines.characterIndexAtPoint({0, 1e6}), 3);         // below every line: the last line
    EXPECT_EQ(twoLines.characterIndexAtPoint({500, 1e6}), 4);

    // A character outside the basic plane is one index, never its second half.
    const AttributedString emoji = layoutText("x😀y");
    TextLayout e(emoji, {200, 1e9});
    const auto r = e.rectsForRange({1, 2});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(e.characterIndexAtPoint({r[0].maxX() - 1, centre(r[0]).y}), 1);
}

// A long text drawn through a band of clip inks there exactly what drawing it
// whole inks, and nothing outside it, whichever way up the context is: lines
// out of the clip may be left out, never a line whose ink shows.
TEST(TextLayout, ALongTextDrawnThroughABandOfClipInksThereWhatTheWholeDrawingInks) {
    constexpr int kSide = 300;
    std::string words;
    for (int i = 0; i < 40; ++i) words += "Ångström gjpqy ÉÖ wraps here ";
    const TextLayout layout(layoutText(words), {kSide - 20, 1e6});
    ASSERT_GT(layout.lineCount(), 20);
    const auto drawnThrough = [&](bool flipped, const Rect* band) {
        auto image = Image::make({kSide, kSide});
        GraphicsContext context(*image, flipped);
        context.fillRect({0, 0, kSide, kSide}, Color::white(1));
        if (band) context.clipToRect(*band);
        layout.draw(context, {10, 10, kSide - 20, kSide - 20});
        return image;
    };
    for (bool flipped : {false, true})
        for (const Rect band : {Rect(0, 0, kSide, 40), Rect(0, 131, kSide, 17), Rect(0, 250, kSide, 50)}) {
            const std::string where = std::string(flipped ? "flipped" : "upright") + ", band at " + std::to_string(int(band.minY()));
            const auto whole = drawnThrough(flipped, nullptr);
            const auto clipped = drawnThrough(flipped, &band);
            // The band's rows of pixels: from the top when flipped, from the bottom when not.
            const int top = flipped ? int(band.minY()) : kSide - int(band.maxY());
            const int bottom = top + int(band.height());
            int inked = 0, wrong = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const bool inBand = y >= top && y < bottom;
                    const Color want = inBand ? whole->pixelFromTop(x, y) : Color::white(1);
                    if (!(clipped->pixelFromTop(x, y) == want)) ++wrong;
                    if (inBand && want.red < 0.5) ++inked;
                }
            EXPECT_GT(inked, 0) << where;
            EXPECT_EQ(wrong, 0) << where;
        }
}

// A text inks in the colour of its style, laid out in one style or in
// several: the same red in two runs (the second a link, which inks nothing
// of its own) inks exactly what one run does, and two colours each ink
// their own part of the line.
TEST(TextLayout, ATextInksInTheColoursOfItsStylesInOneRunOrSeveral) {
    constexpr int kWidth = 200, kHeight = 40;
    const auto styled = [](const std::string& s, Color color) {
        TextStyle style;
        style.font = Font::named("Helvetica", 14);
        style.foregroundColor = color;
        return AttributedString(s, style);
    };
    const auto drawn = [&](const AttributedString& s) {
        auto image = Image::make({kWidth, kHeight});
        GraphicsContext context(*image, true);
        context.fillRect({0, 0, kWidth, kHeight}, Color::white(1));
        TextLayout(s, {kWidth, 1e6}).draw(context, {0, 0, kWidth, kHeight});
        return image;
    };
    const Color red = Color::rgb255(255, 0, 0), blue = Color::rgb255(0, 0, 255);
    const auto oneRun = drawn(styled("HHHHHHHH", red));
    AttributedString twoRuns = styled("HHHH", red);
    AttributedString linked = styled("HHHH", red);
    linked.setLink("https://example.org", {0, linked.length()});
    twoRuns.append(linked);
    ASSERT_EQ(twoRuns.runs().size(), 2u);
    const auto split = drawn(twoRuns);
    AttributedString twoColours = styled("HHHH", red);
    twoColours.append(styled("HHHH", blue));
    const auto mixed = drawn(twoColours);

    const double middle = TextLayout(styled("HHHH", red), {kWidth, 1e6}).usedSize().width;
    int inked = 0, differing = 0, offColour = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Color one = oneRun->pixelFromTop(x, y);
            if (!(split->pixelFromTop(x, y) == one)) ++differing;
            if (one.green > 0.9) continue;  // white, or nearly
            ++inked;
            if (one.red < 0.9) ++offColour;
            const Color two = mixed->pixelFromTop(x, y);
            if (x < middle - 2 && two.red < 0.9) ++offColour;
            if (x > middle + 2 && two.blue < 0.9) ++offColour;
        }
    EXPECT_GT(inked, 50);
    EXPECT_EQ(differing, 0) << "one run and two runs of the same style";
    EXPECT_EQ(offColour, 0);
}

namespace {

// Red, blue or grey: what stays of an ink's colour where its edges blend
// toward a white ground.
enum class Hue { Red, Blue, Grey, Other };
Hue hueOf(const Color& c) {
    if (c.red - std::max(c.green, c.blue) > 0.15) return Hue::Red;
    if (c.blue - std::max(c.red, c.green) > 0.15) return Hue::Blue;
    if (std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue}) < 0.1) return Hue::Grey;
    return Hue::Other;
}

}  // namespace

// Each run inks in its own colour, a text of one style as much as one of
// several, and a run without a colour in black.
TEST(TextLayout, EachRunInksInItsOwnColour) {
    struct Case {
        const char* name;
        std::vector<std::optional<Color>> colours;  // one run of "word " per colour
    };
    const Color red = Color::rgb255(220, 0, 0), blue = Color::rgb255(0, 0, 220);
    const Case cases[] = {
        {"one red run", {red}},
        {"one run without a colour", {std::nullopt}},
        {"red then blue", {red, blue}},
        {"blue, none, red", {blue, std::nullopt, red}},
    };
    for (const Case& c : cases) {
        AttributedString text;
        for (const auto& colour : c.colours) {
            TextStyle style;
            style.font = Font::named("Helvetica", 20);
            style.foregroundColor = colour;
            text.append(AttributedString(std::string("Mwmw "), style));
        }
        const TextLayout layout(text, {400, 100});
        auto image = Image::make({400, 60});
        GraphicsContext context(*image, true);
        context.fillRect({0, 0, 400, 60}, Color::white(1));
        layout.draw(context, {0, 0, 400, 60});
        for (size_t run = 0; run < c.colours.size(); ++run) {
            const Rect box = layout.rectsForRange({int64_t(run) * 5, 4}).at(0);
            const Color want = c.colours[run].value_or(Color::black());
            int inked = 0, wrong = 0;
            for (int y = int(box.minY()); y < int(box.maxY()); ++y)
                for (int x = int(box.minX()) + 1; x < int(box.maxX()) - 1; ++x) {
                    const Color got = image->pixelFromTop(x, y);
                    if (std::min({got.red, got.green, got.blue}) > 0.6) continue;
                    ++inked;
                    if (hueOf(got) != hueOf(want)) ++wrong;
                }
            EXPECT_GT(inked, 20) << c.name << ", run " << run;
            EXPECT_EQ(wrong, 0) << c.name << ", run " << run;
        }
    }
}
