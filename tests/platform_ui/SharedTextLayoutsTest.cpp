// Kept laid-out texts: the same text in the same container is given the
// same layout, any difference of characters, attributes, size or padding
// a layout of its own; past the bounds the least recently asked for go.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/SharedTextLayouts.h"

using namespace plat;

namespace {

AttributedString text(const std::string& s, Color color = Color::black()) {
    TextStyle style;
    style.font = Font::named("Helvetica", 13);
    style.foregroundColor = color;
    return AttributedString(s, style);
}

class SharedTextLayoutsTest : public ::testing::Test {
protected:
    void SetUp() override { SharedTextLayouts::clear(); }
    void TearDown() override { SharedTextLayouts::clear(); }
};

}  // namespace

TEST_F(SharedTextLayoutsTest, TheSameTextInTheSameContainerSharesOneLayout) {
    const Size size{120, 1e6};
    const auto first = SharedTextLayouts::layout(text("a message that wraps in its row"), size);
    const auto again = SharedTextLayouts::layout(text("a message that wraps in its row"), size);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->text().utf8(), "a message that wraps in its row");
    EXPECT_EQ(first->containerSize(), size);
    EXPECT_GT(first->lineCount(), 1);

    AttributedString linked = text("a message that wraps in its row");
    linked.setLink(std::string("https://example.invalid/"), {2, 7});
    struct Case {
        const char* what;
        AttributedString text;
        Size size;
        double padding;
    };
    const Case others[] = {
        {"other characters", text("a message that wraps in its row!"), size, 0},
        {"another colour", text("a message that wraps in its row", Color::rgb255(200, 0, 0)), size, 0},
        {"a link in it", linked, size, 0},
        {"another width", text("a message that wraps in its row"), {90, 1e6}, 0},
        {"another height", text("a message that wraps in its row"), {120, 40}, 0},
        {"another padding", text("a message that wraps in its row"), size, 5},
    };
    for (const Case& c : others) {
        const auto other = SharedTextLayouts::layout(c.text, c.size, c.padding);
        EXPECT_NE(other, first) << c.what;
        EXPECT_EQ(other->text().text(), c.text.text()) << c.what;
        EXPECT_EQ(other->containerSize(), c.size) << c.what;
        EXPECT_EQ(other->lineFragmentPadding(), c.padding) << c.what;
        EXPECT_EQ(SharedTextLayouts::layout(c.text, c.size, c.padding), other) << c.what << ", asked again";
    }
}

TEST_F(SharedTextLayoutsTest, PastTheBoundsTheLeastRecentlyAskedForGo) {
    const Size size{200, 1e6};
    const auto kept = SharedTextLayouts::layout(text("asked for again and again"), size);
    const auto dropped = SharedTextLayouts::layout(text("asked for once"), size);
    for (size_t i = 0; i < SharedTextLayouts::kMostLayouts + 10; ++i) {
        SharedTextLayouts::layout(text("row " + std::to_string(i)), size);
        if (i % 16 == 0) {
            EXPECT_EQ(SharedTextLayouts::layout(text("asked for again and again"), size), kept) << i;
        }
    }
    EXPECT_EQ(SharedTextLayouts::count(), SharedTextLayouts::kMostLayouts);
    EXPECT_EQ(SharedTextLayouts::layout(text("asked for again and again"), size), kept);
    EXPECT_NE(SharedTextLayouts::layout(text("asked for once"), size), dropped);
    // A layout let go stays whole with whoever holds it.
    EXPECT_EQ(dropped->text().utf8(), "asked for once");
    EXPECT_EQ(dropped->lineCount(), 1);

    // The characters are bounded too: a few long texts push the short ones out.
    const std::string long_(SharedTextLayouts::kMostCharacters / 4, 'x');
    for (char c : {'a', 'b', 'c', 'd'})
        SharedTextLayouts::layout(text(long_ + c), size);
    EXPECT_LE(SharedTextLayouts::count(), 4u);
    // A text longer than all the room is made but not kept.
    const std::string longest(SharedTextLayouts::kMostCharacters + 1, 'y');
    const auto alone = SharedTextLayouts::layout(text(longest), size);
    EXPECT_EQ(alone->text().length(), int64_t(longest.size()));
    EXPECT_NE(SharedTextLayouts::layout(text(longest), size), alone);
    EXPECT_GE(SharedTextLayouts::count(), 1u) << "the long ones of room stay";
}
