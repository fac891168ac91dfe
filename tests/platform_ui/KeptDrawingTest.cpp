// A view that keeps its drawing: its pixels are those of drawing it
// directly, in both orientations and at a doubled pixel scale; drawRect
// runs again only when the view needs display or changes size.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"

using namespace plat;

namespace {

// Text over a fill, counting its drawings.
class TextView : public View {
public:
    TextView(Rect frame, bool flipped) : View(frame), flipped_(flipped) {}
    bool isFlipped() const override { return flipped_; }
    void drawRect(const Rect&) override {
        ++drawings;
        GraphicsContext* context = GraphicsContext::current();
        context->fillRect(bounds(), fill);
        TextLayout(AttributedString(text, TextStyle{Font::systemFont(13), Color::black()}), bounds().size)
            .draw(*context, bounds());
    }
    std::string text = "A kept drawing is put back pixel for pixel, gjpqy ÅÉ";
    Color fill = Color::white(1);
    int drawings = 0;

private:
    bool flipped_;
};

int differingPixels(const Image& a, const Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
    int differing = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) ++differing;
    return differing;
}

}  // namespace

TEST(KeptDrawing, PutsBackThePixelsOfTheDirectDrawingAndDrawsAgainOnlyWhenAsked) {
    for (bool flipped : {false, true})
        for (double scale : {1.0, 2.0}) {
            const std::string where = std::string(flipped ? "flipped" : "upright") + " at " + std::to_string(scale);
            auto direct = std::make_shared<TextView>(Rect(0, 0, 180, 60), flipped);
            auto kept = std::make_shared<TextView>(Rect(0, 0, 180, 60), flipped);
            kept->setKeepsDrawing(true);
            const auto want = direct->snapshot(scale);
            // Drawn, then drawn into the copy, then the copy alone.
            for (int shot = 0; shot < 3; ++shot)
                EXPECT_EQ(differingPixels(*kept->snapshot(scale), *want), 0) << where << ", shot " << shot;
            EXPECT_EQ(kept->drawings, 2) << where;

            // A change asks for display: the next shot shows it.
            kept->fill = Color::rgb255(250, 230, 200);
            kept->setNeedsDisplay(true);
            direct->fill = kept->fill;
            const auto changed = direct->snapshot(scale);
            for (int shot = 0; shot < 3; ++shot)
                EXPECT_EQ(differingPixels(*kept->snapshot(scale), *changed), 0) << where << ", changed, shot " << shot;
            EXPECT_EQ(kept->drawings, 4) << where;

            // A new size is a new drawing.
            kept->setFrameSize({120, 80});
            direct->setFrameSize({120, 80});
            EXPECT_EQ(differingPixels(*kept->snapshot(scale), *direct->snapshot(scale)), 0) << where << ", resized";
            EXPECT_EQ(kept->drawings, 5) << where;
        }
}

TEST(KeptDrawing, AViewThatDoesNotKeepItsDrawingDrawsEveryTime) {
    auto view = std::make_shared<TextView>(Rect(0, 0, 100, 30), false);
    for (int shot = 0; shot < 3; ++shot) view->snapshot();
    EXPECT_EQ(view->drawings, 3);
    view->setKeepsDrawing(true);
    for (int shot = 0; shot < 3; ++shot) view->snapshot();
    EXPECT_EQ(view->drawings, 5);
    view->setKeepsDrawing(false);
    view->snapshot();
    EXPECT_EQ(view->drawings, 6);
}
