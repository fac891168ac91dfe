// The title button: white and centred once loaded from a stored layout,
// the style's own title when made in code.

#include <gtest/gtest.h>

#include "Pixels.h"
#include "platform/ui/InterfaceLoading.h"
#include "platform/ui/Window.h"
#include "uikit/controls/WhiteTitleButton.h"

using namespace lumoro;
using plat::Rect;

namespace {

// The weights add up to 1, so white gives 1, black gives 0 and a grey gives its own level.
double luminance(plat::Color c) { return 0.3 * c.red + 0.59 * c.green + 0.11 * c.blue; }

// Looks only at the middle of a 120 by 32 button, x 30 to 89 and y 8 to 23, to keep the edges out
// of the result. One dark pixel is enough for true.
bool hasDarkPixelsInTitle(plat::View& button) {
    plat::ImagePtr shot = button.snapshot();
    for (int x = 30; x < 90; ++x)
        for (int y = 8; y < 24; ++y)
            if (luminance(shot->pixelAt(x, y)) < 0.35) return true;
    return false;
}

}  // namespace

TEST(WhiteTitleButton, LoadedFromALayoutTheTitleTurnsWhiteAndCentred) {
    auto button = plat::loadFromInterface<WhiteTitleButton>(Rect(0, 0, 120, 32),
                                                            [](WhiteTitleButton& b) { b.setTitle("Join"); });
    ASSERT_TRUE(button->attributedTitle());
    const plat::AttributedString& title = *button->attributedTitle();
    EXPECT_EQ(title.utf8(), "Join");
    // With a single run, the style of the first run covers the whole title.
    ASSERT_EQ(title.runs().size(), 1u);
    const plat::TextStyle& style = title.runs().front().style;
    EXPECT_EQ(style.foregroundColor, plat::Color::white(1));
    EXPECT_EQ(style.alignment, int(plat::TextAlignment::Center));
    EXPECT_FALSE(style.font);  // no font given
    EXPECT_EQ(button->title(), "Join");
}

TEST(WhiteTitleButton, MadeInCodeKeepsTheSystemTitleStyle) {
    plat::Window window{Rect(0, 0, 200, 100)};
    auto inCode = WhiteTitleButton::make(Rect(10, 10, 120, 32));
    inCode->setTitle("Join");
    auto loaded = plat::loadFromInterface<WhiteTitleButton>(Rect(10, 50, 120, 32),
                                                            [](WhiteTitleButton& b) { b.setTitle("Join"); });
    window.contentView()->addSubview(inCode);
    window.contentView()->addSubview(loaded);

    EXPECT_FALSE(inCode->attributedTitle());
    plat::TextStyle style = inCode->effectiveTitle().runs().front().style;
    // The code-made title carries the button's font, while the loaded one leaves the font unset.
    EXPECT_EQ(style.font, inCode->font());
    ASSERT_TRUE(style.foregroundColor);
    EXPECT_FALSE(uikit_test::near(*style.foregroundColor, plat::Color::white(1), 0.2));

    // The two buttons share size and title and differ only in how they were made. The pixels
    // confirm that the style reaches the drawing: dark text on one, none on the other.
    EXPECT_TRUE(hasDarkPixelsInTitle(*inCode));
    EXPECT_FALSE(hasDarkPixelsInTitle(*loaded));
}
