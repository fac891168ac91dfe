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

// The same text with a translucent mark over it: painted over the kept
// text, or in drawRect itself as the direct drawing to compare with.
class MarkedTextView : public TextView {
public:
    MarkedTextView(Rect frame, bool flipped, bool keeps) : TextView(frame, flipped) { setKeepsDrawing(keeps); }
    void drawRect(const Rect& dirty) override {
        TextView::drawRect(dirty);
        if (!keepsDrawing()) paintMark();
    }
    void drawOverKeptDrawing(const Rect&) override {
        ++overDrawings;
        paintMark();
    }
    Rect mark{{4, 4}, {60, 20}};
    int overDrawings = 0;

private:
    void paintMark() { GraphicsContext::current()->fillRect(mark, Color::rgb255(229, 191, 41, 0.3)); }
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

            // A change asks for display: the next shot shows it, drawn once
            // into the memory the copy had.
            kept->fill = Color::rgb255(250, 230, 200);
            kept->setNeedsDisplay(true);
            direct->fill = kept->fill;
            const auto changed = direct->snapshot(scale);
            for (int shot = 0; shot < 3; ++shot)
                EXPECT_EQ(differingPixels(*kept->snapshot(scale), *changed), 0) << where << ", changed, shot " << shot;
            EXPECT_EQ(kept->drawings, 3) << where;

            // A new size the memory does not hold is a new drawing, drawn
            // directly first and then into its copy; nothing of the last
            // copy shows through.
            int drawings = 3;
            for (Size size : {Size{120, 80}, Size{200, 90}}) {
                kept->text = direct->text = "Drawn again at " + std::to_string(int(size.width)) + " points";
                kept->setFrameSize(size);
                direct->setFrameSize(size);
                const auto resized = direct->snapshot(scale);
                for (int shot = 0; shot < 3; ++shot)
                    EXPECT_EQ(differingPixels(*kept->snapshot(scale), *resized), 0)
                        << where << ", resized to " << size.width << ", shot " << shot;
                drawings += 2;
                EXPECT_EQ(kept->drawings, drawings) << where << ", resized to " << size.width;
            }
        }
}

// A list's cell given another row keeps the memory of its copy: the next
// content is drawn into it at its first drawing, over no pixel of the one
// before (a translucent fill shows what lies under it), whether it is the
// same size, smaller, or does not fit and is drawn anew. Small memory stays
// for a copy of any smaller size; large memory only for one over half its
// size.
TEST(KeptDrawing, ANewDrawingInTheMemoryOfTheLastShowsNothingOfIt) {
    struct Case {
        const char* name;
        Size first;
        Size size;
        int drawingsOfTheNext;  // before its copy serves it
    };
    const Case cases[] = {
        {"the same size", {180, 60}, {180, 60}, 1},
        {"a pixel narrower", {180, 60}, {179, 60}, 1},
        {"taller than the memory", {180, 60}, {180, 70}, 2},
        {"under half of small memory", {180, 60}, {80, 40}, 1},
        {"under half of large memory", {600, 400}, {80, 40}, 2},
        {"over half of large memory", {600, 400}, {600, 300}, 1},
    };
    for (bool flipped : {false, true})
        for (const Case& c : cases) {
            const std::string where = std::string(flipped ? "flipped, " : "upright, ") + c.name;
            auto direct = std::make_shared<TextView>(Rect({0, 0}, c.first), flipped);
            auto kept = std::make_shared<TextView>(Rect({0, 0}, c.first), flipped);
            kept->setKeepsDrawing(true);
            kept->text = "WWWWWWWWWWWW MMMMMMMMMMMMMM";
            for (int shot = 0; shot < 3; ++shot) kept->snapshot();
            ASSERT_EQ(kept->drawings, 2) << where;

            for (auto& view : {direct, kept}) {
                view->text = "i";
                view->fill = Color::rgb255(40, 120, 200, 0.25);
                view->setFrameSize(c.size);
                view->setNeedsDisplay(true);
            }
            const auto want = direct->snapshot();
            for (int shot = 0; shot < 3; ++shot)
                EXPECT_EQ(differingPixels(*kept->snapshot(), *want), 0) << where << ", shot " << shot;
            EXPECT_EQ(kept->drawings, 2 + c.drawingsOfTheNext) << where;
        }
}

// Memory made for a taller copy keeps the width of the wider one before it:
// the wide copy comes back into it at its first drawing.
TEST(KeptDrawing, NewMemoryHoldsTheLastCopysWidthAndTheNextOnesHeight) {
    auto direct = std::make_shared<TextView>(Rect(0, 0, 180, 30), false);
    auto kept = std::make_shared<TextView>(Rect(0, 0, 180, 30), false);
    kept->setKeepsDrawing(true);
    struct Step {
        Size size;
        int drawings;  // before its copy serves it
    };
    int drawings = 0;
    for (const Step& step : {Step{{180, 30}, 2}, Step{{120, 90}, 2}, Step{{180, 90}, 1}, Step{{150, 60}, 1}}) {
        for (auto& view : {direct, kept}) {
            view->text = "At " + std::to_string(int(step.size.width)) + " by " + std::to_string(int(step.size.height));
            view->setFrameSize(step.size);
            view->setNeedsDisplay(true);
        }
        const auto want = direct->snapshot();
        for (int shot = 0; shot < 3; ++shot)
            EXPECT_EQ(differingPixels(*kept->snapshot(), *want), 0) << step.size.width << " by " << step.size.height;
        drawings += step.drawings;
        EXPECT_EQ(kept->drawings, drawings) << step.size.width << " by " << step.size.height;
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

TEST(KeptDrawing, WhatIsDrawnOverTheKeptPixelsChangesWithoutDrawingThemAgain) {
    for (bool flipped : {false, true})
        for (double scale : {1.0, 2.0}) {
            const std::string where = std::string(flipped ? "flipped" : "upright") + " at " + std::to_string(scale);
            auto directView = std::make_shared<MarkedTextView>(Rect(0, 0, 180, 60), flipped, false);
            auto keptView = std::make_shared<MarkedTextView>(Rect(0, 0, 180, 60), flipped, true);
            MarkedTextView& direct = *directView;
            MarkedTextView& kept = *keptView;
            for (int shot = 0; shot < 3; ++shot)
                EXPECT_EQ(differingPixels(*kept.snapshot(scale), *direct.snapshot(scale)), 0) << where << ", shot " << shot;
            EXPECT_EQ(kept.drawings, 2) << where;
            EXPECT_EQ(kept.overDrawings, 3) << where << ": over every drawing, kept or direct";

            // A mark moved: drawn over the same kept text.
            kept.mark = direct.mark = Rect{{90, 30}, {40, 24}};
            kept.setNeedsDisplayOverKeptDrawing();
            EXPECT_TRUE(kept.needsDisplay());
            direct.setNeedsDisplay(true);
            EXPECT_EQ(differingPixels(*kept.snapshot(scale), *direct.snapshot(scale)), 0) << where << ", moved";
            EXPECT_EQ(kept.drawings, 2) << where << ": the text is not drawn again";

            // A change of the text itself still draws it again.
            kept.fill = direct.fill = Color::rgb255(250, 230, 200);
            kept.setNeedsDisplay(true);
            direct.setNeedsDisplay(true);
            EXPECT_EQ(differingPixels(*kept.snapshot(scale), *direct.snapshot(scale)), 0) << where << ", refilled";
            EXPECT_EQ(kept.drawings, 3) << where;
        }
}

namespace {

// A tall text view counting the parts its drawings were given.
class TallTextView : public TextView {
public:
    TallTextView(Rect frame, bool flipped) : TextView(frame, flipped) {
        text.clear();
        for (int line = 0; line < 24; ++line) text += "line " + std::to_string(line) + " of a tall kept text, gjpqy ÅÉ\n";
    }
    void drawRect(const Rect& dirty) override {
        parts.push_back(dirty);
        TextView::drawRect(dirty);
    }
    std::vector<Rect> parts;
};

bool overlap(const Rect& a, const Rect& b) {
    return a.minY() < b.maxY() && b.minY() < a.maxY() && a.minX() < b.maxX() && b.minX() < a.maxX();
}

}  // namespace

// A view taller than what shows it, moved past it as a list scrolls: every
// frame has the direct drawing's pixels, and each part of the view is drawn
// into the copy once, when it first shows.
TEST(KeptDrawing, AViewShownAPartAtATimeDrawsEachPartOnce) {
    for (bool flipped : {false, true})
        for (double scale : {1.0, 2.0}) {
            const std::string where = std::string(flipped ? "flipped" : "upright") + " at " + std::to_string(scale);
            auto directHolder = std::make_shared<View>(Rect(0, 0, 200, 60));
            auto keptHolder = std::make_shared<View>(Rect(0, 0, 200, 60));
            auto direct = std::make_shared<TallTextView>(Rect(0, 0, 200, 400), flipped);
            auto kept = std::make_shared<TallTextView>(Rect(0, 0, 200, 400), flipped);
            kept->setKeepsDrawing(true);
            directHolder->addSubview(direct);
            keptHolder->addSubview(kept);
            // Down by steps of a third of the holder, then a page up, then down again.
            std::vector<double> offsets;
            for (double y = 0; y >= -340; y -= 20) offsets.push_back(y);
            for (double y : {-280.0, -220.0, -100.0, -40.0}) offsets.push_back(y);
            for (double y : offsets) {
                direct->setFrameOrigin({0, y});
                kept->setFrameOrigin({0, y});
                EXPECT_EQ(differingPixels(*keptHolder->snapshot(scale), *directHolder->snapshot(scale)), 0)
                    << where << ", at " << y;
            }
            ASSERT_GE(kept->parts.size(), 2u) << where;
            // After the first, direct, drawing every part goes into the copy
            // once: what shows and at most a band of the copy (64 pixels) above and below.
            for (size_t i = 1; i < kept->parts.size(); ++i) {
                EXPECT_LE(kept->parts[i].height(), 60 + 2 * 64 / scale) << where << ": only what shows, part " << i;
                for (size_t j = 1; j < i; ++j)
                    EXPECT_FALSE(overlap(kept->parts[i], kept->parts[j])) << where << ": parts " << j << " and " << i;
            }
        }
}
