// The design's font names resolve to installed faces with matching metrics.

#include <gtest/gtest.h>

#include <cmath>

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
