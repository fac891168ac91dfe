// The design's font names resolve to installed faces with matching metrics.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ui/Font.h"

using plat::Font;
using plat::FontWeight;

TEST(Fonts, DesignNamesMapToInstalledFaces) {
    struct Case {
        const char* name;
        const char* family;
        FontWeight weight;
    };
    for (const Case& c : {Case{"HelveticaNeue", "Liberation Sans", FontWeight::Regular},
                          Case{"HelveticaNeue-Medium", "Liberation Sans", FontWeight::Medium},
                          Case{"HelveticaNeue-Light", "Liberation Sans", FontWeight::Light},
                          Case{"Helvetica-Light", "Liberation Sans", FontWeight::Light},
                          Case{"Helvetica", "Liberation Sans", FontWeight::Regular},
                          Case{"HelveticaNeue-Bold", "Liberation Sans", FontWeight::Bold},
                          Case{"Lucida Grande", "DejaVu Sans", FontWeight::Regular},
                          Case{"LucidaGrande-Bold", "DejaVu Sans", FontWeight::Bold}}) {
        Font f = Font::named(c.name, 13);
        EXPECT_EQ(f.resolvedFamily(), c.family) << c.name;
        EXPECT_EQ(f.weight(), c.weight) << c.name;
    }
}

TEST(Fonts, PointSizesAreLogicalPixels) {
    // Liberation Sans has Helvetica's advance widths: "M" is 0.833 em.
    Font f = Font::named("Helvetica", 24);
    plat::Size m = f.sizeOfText("M");
    EXPECT_NEAR(m.width, 24 * 0.833, 0.6);
    EXPECT_NEAR(f.lineHeight(), 24 * 1.15, 1.5);
    EXPECT_GT(Font::named("Helvetica", 24).sizeOfText("Hello").width, Font::named("Helvetica", 12).sizeOfText("Hello").width * 1.8);
}

// A measured text ends where the next character would start, its leading and
// trailing spaces included: the width places the next run of a line and
// centres a title in its button.
TEST(Fonts, AMeasuredTextEndsWhereTheNextCharacterStarts) {
    const char* texts[] = {"Anna Petrova ", "  lead", "trail  ", "(online)", "Скажи Привет", "İSTANBUL istanbul", "שלום"};
    for (const Font& font : {Font::named("HelveticaNeue", 14), Font::named("HelveticaNeue-Medium", 12),
                             Font::named("Lucida Grande", 11)})
        for (const std::string text : texts) {
            SCOPED_TRACE(font.name() + " '" + text + "'");
            const double next = font.sizeOfText("0").width;
            EXPECT_GT(font.sizeOfText(text).width, 0);
            EXPECT_NEAR(font.sizeOfText(text + "0").width, font.sizeOfText(text).width + next, 0.01);
        }
}
