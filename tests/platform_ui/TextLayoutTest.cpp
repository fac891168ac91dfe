// Laid-out text: the character under a point and the rectangles of a range,
// on one line and wrapped, and that both agree with each other.

#include <gtest/gtest.h>

#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

using namespace plat;

namespace {

AttributedString text(const std::string& s) {
    TextStyle style;
    style.font = Font::named("Helvetica", 14);
    return AttributedString(s, style);
}

Point centre(const Rect& r) { return {r.minX() + r.width() / 2, r.minY() + r.height() / 2}; }

}  // namespace

TEST(TextLayout, EachCharacterIsFoundAtTheCentreOfItsOwnRectangle) {
    const AttributedString s = text("Hello wide world, again and again");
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
    const AttributedString s = text("aaaa bbbb cccc dddd eeee ffff");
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
    TextLayout empty(text(""), {100, 100});
    EXPECT_EQ(empty.characterIndexAtPoint({1, 1}), -1);
    EXPECT_EQ(empty.usedSize(), Size(0, 0));

    const AttributedString s = text("ab\ncd");
    TextLayout twoLines(s, {200, 1e9});
    EXPECT_EQ(twoLines.lineCount(), 2);
    EXPECT_EQ(twoLines.characterIndexAtPoint({-10, -10}), 0);       // above and left: first character
    EXPECT_EQ(twoLines.characterIndexAtPoint({500, 5}), 2);         // past the end of the first line
    EXPECT_EQ(twoLines.characterIndexAtPoint({0, 1e6}), 3);         // below every line: the last line
    EXPECT_EQ(twoLines.characterIndexAtPoint({500, 1e6}), 4);

    // A character outside the basic plane is one index, never its second half.
    const AttributedString emoji = text("x😀y");
    TextLayout e(emoji, {200, 1e9});
    const auto r = e.rectsForRange({1, 2});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(e.characterIndexAtPoint({r[0].maxX() - 1, centre(r[0]).y}), 1);
}
