/*
 * Builds six small view trees, each set up in code in one fixed state, so that snapshots of them
 * can be compared. The helpers panel and label make most of the parts, and makeFixtures pairs
 * every tree with a name. makeGalleryContent takes the same trees and lays them out in rows inside
 * one parent. Search highlights are either applied during building or queued in a list shared by
 * the whole file; in the second case runDeferredSearches has to be called afterwards for them to
 * show.
 */
#include "Fixtures.h"

#include <functional>

#include "platform/ui/Animation.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/controls/OVButton.h"
#include "uikit/images/BFImage.h"
#include "uikit/text/OVMutableAttributedString.h"
#include "uikit/views/OVView.h"
#include "uikit/views/PlainViews.h"
#include "uikit/views/ViewAdditions.h"

using namespace lumoro;
using plat::Color;
using plat::Rect;

namespace gallery {

namespace {

const Color kPaper = Color::white(0.97);

// The list is made on first use and returned by reference, so queuing and running work on the same
// one. It has no lock: both belong on one thread.
std::vector<std::function<void()>>& deferred() {
    static std::vector<std::function<void()>> tasks;
    return tasks;
}
const Color kInk = Color::rgb255(40, 40, 40);

std::shared_ptr<OVView> panel(Rect frame, Color color = kPaper) {
    auto v = OVView::make(frame);
    v->setBackgroundColor(color);
    return v;
}

void label(const std::shared_ptr<OVView>& parent, Rect frame, const std::string& text, double size = 11) {
    auto v = OVView::make(frame);
    // The block is stored in the view itself, so a shared pointer captured here would make the
    // view keep itself alive for ever. The weak one is locked for each drawing.
    std::weak_ptr<OVView> weak = v;
    v->setDrawBlock([weak, text, size] {
        auto self = weak.lock();
        if (!self) return;
        plat::GraphicsContext::current()->drawText(
            text, self->bounds(), {plat::Font::named("HelveticaNeue", size), kInk, plat::TextAlignment::Left});
    });
    parent->addSubview(v);
}

// Non-flipped and flipped parents grown from 140x90 to 140x150: the red
// child keeps its bottom margin, the blue one its top margin. A small
// orange square marks each parent's local (0,0).
plat::ViewPtr geometryFixture() {
    auto root = panel(Rect(0, 0, 340, 210));
    label(root, Rect(10, 186, 320, 16), "y-up parent: child pinned by bottom margin", 11);
    label(root, Rect(180, 170, 160, 16), "flipped parent", 11);
    for (bool flipped : {false, true}) {
        auto parent = panel(Rect(flipped ? 180 : 10, 10, 140, 90), Color::rgb255(220, 226, 235));
        // Set before the children are added, so that their frames are read in the parent's final
        // orientation from the start.
        parent->setIsFlipped(flipped);
        auto origin = panel(Rect(0, 0, 8, 8), Color::rgb255(255, 140, 0));
        auto child = panel(Rect(20, 10, 40, 20), flipped ? Color::pureBlue() : Color::pureRed());
        parent->addSubview(origin);
        parent->addSubview(child);
        root->addSubview(parent);
        // The resize has to come after the children are added, as it is what the fixture shows.
        // The child is 20 high at y 10, so the opposite margin grows from 90 - 30 = 60 to 150 - 30
        // = 120 while the pinned one stays 10.
        parent->setFrameSize({140, 150});
    }
    return root;
}

plat::ViewPtr centringFixture() {
    auto root = panel(Rect(0, 0, 300, 200), Color::rgb255(230, 236, 242));
    // The odd width leaves (300 - 101) / 2 = 99.5, so the picture shows how the half point is
    // rounded; the label expects 100. The height divides evenly: (200 - 50) / 2 = 75.
    auto inner = panel(Rect(0, 0, 101, 50), Color::rgb255(60, 120, 200));
    root->addSubview(inner);
    setCenterByView(*inner, root.get());
    label(root, Rect(4, 4, 292, 14), "101x50 centred in 300x200: origin (100, 75)", 10);
    return root;
}

plat::ViewPtr buttonFixture() {
    auto root = panel(Rect(0, 0, 430, 70));
    auto face = [](int grey) { return plat::Image::filled({80, 30}, Color::rgb255(grey, grey, grey)); };
    const char* titles[] = {"Normal", "Hover", "Pressed", "Both", "Disabled"};
    for (int i = 0; i < 5; ++i) {
        // Buttons stand 84 apart: the last starts at 10 + 4 * 84 = 346 and ends at 426, just
        // inside the 430 wide panel.
        auto b = OVView::make<OVButton>(Rect(10 + i * 84, 20, 80, 30));
        b->setImage(face(200), 0);
        b->setImage(face(170), 1);
        b->setImage(face(120), 2);
        b->setImage(face(90), 3);
        b->setTextColor(kInk, 0);
        b->setTextColor(Color::rgb255(0, 80, 200), 1);
        b->setTextColor(Color::white(1), 2);
        b->setTextColor(Color::rgb255(255, 230, 120), 3);
        // State 4 gets a text colour but no image, unlike states 0 to 3.
        b->setTextColor(Color::white(0.6), 4);
        b->setText(std::string(titles[i]));
        b->setTextFont(plat::Font::named("HelveticaNeue-Medium", 12));
        // The states are reached by calling the handlers with a blank event, not by setting a
        // number: entering gives button 1, pressing button 2, and both together button 3.
        plat::Event e;
        if (i == 1 || i == 3) b->mouseEntered(e);
        if (i == 2 || i == 3) b->mouseDown(e);
        if (i == 4) b->setDisabled(true);
        b->setNeedsDisplay(true);
        root->addSubview(b);
    }
    label(root, Rect(10, 54, 400, 14), "OVButton states 0, 1, 2, 3 and 4", 10);
    return root;
}

// Draws an attributed string over the view's own background; the base class has to draw first, or
// it would cover the text.
class TextView : public OVView {
public:
    TextView(Rect frame, OVMutableAttributedString text) : OVView(frame), text_(std::move(text)) {}
    void drawRect(const Rect& dirty) override {
        OVView::drawRect(dirty);
        plat::GraphicsContext::current()->drawAttributedString(text_, bounds());
    }
    // Public because the search highlight in attributedFixture rewrites it after the view is made.
    OVMutableAttributedString text_;
};

plat::ViewPtr attributedFixture(bool deferSearches) {
    auto root = panel(Rect(0, 0, 360, 120));
    const Color grey = Color::rgb255(110, 110, 110), blue = Color::rgb255(0, 90, 200);
    auto line = [&](double y, OVMutableAttributedString s, Color bg, std::string search = {}) {
        auto v = std::make_shared<TextView>(Rect(10, y, 150, 20), std::move(s));
        v->setBackgroundColor(bg);
        root->addSubview(v);
        // Rows without a search term end here, with neither a label nor a highlight.
        if (search.empty()) return;
        label(root, Rect(165, y + 3, 190, 16), "search \"" + search + "\"", 11);
        // Holds the view by shared pointer, so a queued search can still run if the gallery has
        // let go of the view. That makes no cycle, since the list and not the view keeps the
        // closure. The term is copied because the parameter is gone by the time a queued search
        // runs.
        auto highlight = [v, search, blue] {
            OVMutableAttributedString::selectText(search, &v->text_, blue);
            // selectText changes the string behind the view's back, so a view already drawn needs
            // to be told to draw again.
            v->setNeedsDisplay(true);
        };
        if (deferSearches) deferred().push_back(highlight);
        else highlight();
    };
    OVMutableAttributedString title;
    title.setSelectionColor(Color::white(1), grey);
    title.appendString(std::string("Anna Petrova "), grey);
    title.appendString(std::string("(online)"), Color::rgb255(40, 160, 60));
    // The range is taken from the current length, so the font has to be set after the last append.
    title.setFont(plat::Font::named("HelveticaNeue", 14), {0, title.length()});
    // The same text twice: plain on paper above, selected on a blue ground below.
    OVMutableAttributedString selected(title);
    selected.setSelectionColor(Color::white(1), grey);
    selected.setSelected(true);
    line(90, title, kPaper);
    line(66, selected, Color::rgb255(60, 120, 200));
    OVMutableAttributedString cyr;
    cyr.appendString(std::string("Скажи Привет"), grey);
    cyr.setFont(plat::Font::named("HelveticaNeue", 14), {0, cyr.length()});
    // The term is in Latin letters and the text in Cyrillic, so a plain comparison finds nothing;
    // a highlight on "Привет" shows that the search transliterates.
    line(42, cyr, kPaper, "privet");
    OVMutableAttributedString turkish;
    turkish.appendString(std::string("İSTANBUL istanbul"), grey);
    turkish.setFont(plat::Font::named("HelveticaNeue", 14), {0, turkish.length()});
    // The full lower-case form of "İ" is two code points, an i and a combining dot, so positions
    // in a lower-cased copy can be off from those in the original. A shifted highlight would show
    // in this row.
    line(18, turkish, kPaper, "istanbul");
    return root;
}

class ImageFill : public plat::View {
public:
    ImageFill(Rect frame, plat::ImagePtr image) : plat::View(frame), image_(std::move(image)) {}
    void drawRect(const Rect&) override {
        image_->drawInRect(*plat::GraphicsContext::current(), bounds(), Rect(), plat::CompositeOp::SourceOver, 1.0);
    }

private:
    plat::ImagePtr image_;
};

plat::ViewPtr stretchableFixture() {
    auto root = panel(Rect(0, 0, 380, 120));
    // The light rectangle is inset by (40 - 20) / 2 = 10 at the sides and (30 - 18) / 2 = 6 above
    // and below. The caps passed further down are the same 10 and 6, so a wrongly stretched cap
    // shows as a changed width of the dark border.
    auto source = plat::Image::make({40, 30});
    {
        // The inner block ends the drawing context before the image is shown or stretched.
        plat::GraphicsContext c(*source);
        c.fillRoundedRect(Rect(0, 0, 40, 30), 8, Color::rgb255(60, 120, 200));
        c.fillRect(Rect(10, 6, 20, 18), Color::rgb255(200, 220, 245));
    }
    root->addSubview(std::make_shared<ImageFill>(Rect(10, 80, 40, 30), source));
    auto stretched = stretchableImageWithLeftCapWidth(source, 10, 6);
    root->addSubview(std::make_shared<ImageFill>(Rect(60, 60, 200, 50), stretched));
    root->addSubview(std::make_shared<ImageFill>(Rect(270, 10, 100, 100), stretched));
    root->addSubview(std::make_shared<ImageFill>(Rect(60, 10, 200, 40), stretched));
    return root;
}

// End states once the animations are gone: the moved square at its end
// point, the faded one at opacity 0.25, the shaken one where it started
// (its outline marks the start).
plat::ViewPtr animationFixture() {
    auto root = panel(Rect(0, 0, 320, 110));
    auto& engine = plat::AnimationEngine::shared();
    // The clock mode belongs to the shared engine, so the earlier mode is remembered here and put
    // back at the end.
    bool wasManual = engine.isManualClock();
    engine.useManualClock(true);
    auto outline = [&](Rect r) {
        auto v = OVView::make(r);
        v->setWantsLayer(true);
        v->layer()->setBorderWidth(1);
        v->layer()->setBorderColor(Color::white(0.5));
        root->addSubview(v);
    };
    // The outlines are added before the squares and so lie behind them, marking where each one
    // started.
    outline(Rect(10, 10, 40, 40));
    outline(Rect(130, 30, 40, 40));
    outline(Rect(240, 30, 40, 40));
    auto moved = panel(Rect(10, 10, 40, 40), Color::pureRed());
    auto faded = panel(Rect(130, 30, 40, 40), Color::pureBlue());
    auto shaken = panel(Rect(240, 30, 40, 40), Color::pureGreen());
    for (auto& v : {moved, faded, shaken}) {
        root->addSubview(v);
        prepareForAnimation(*v);
    }
    setAnimation(*moved, OVAnimations::postionWithDuration(0.2f, {10, 10}, {70, 60}), "move");
    setAnimation(*faded, OVAnimations::fadeWithDuration(0.2f, 1, 0.25f), "fade");
    setAnimation(*shaken, OVAnimations::shakeWithDuration(0.05f, {232, 30}, {248, 30}), "shake");
    // Forty steps of 1/60 s make about 0.67 s, well past the 0.2 s of the move and the fade, and
    // no real time is spent waiting.
    for (int i = 0; i < 40; ++i) engine.advance(1.0 / 60);
    engine.useManualClock(wasManual);
    return root;
}

}  // namespace

// Every call builds new views. With deferSearches each call also queues its searches anew, and
// they pile up until runDeferredSearches takes them.
std::vector<Fixture> makeFixtures(bool deferSearches) {
    return {
        {"geometry", geometryFixture()},       {"centring", centringFixture()},
        {"button-states", buttonFixture()},    {"attributed-strings", attributedFixture(deferSearches)},
        {"stretchable-image", stretchableFixture()}, {"animation-end-states", animationFixture()},
    };
}

void runDeferredSearches() {
    // The tasks are moved out first, so one that queues another does not disturb the loop; the new
    // one waits for the next call. A moved-from vector has no promised content, hence the clear.
    // The local list then frees the closures and their hold on the views.
    auto tasks = std::move(deferred());
    deferred().clear();
    for (auto& task : tasks) task();
}

plat::ViewPtr makeGalleryContent(plat::Size size, bool deferSearches) {
    auto root = OVView::make(Rect(0, 0, size.width, size.height));
    // Flipped, so y grows downwards and the rows fill from the top.
    root->setIsFlipped(true);
    root->setBackgroundColor(Color::white(0.9));
    double x = 10, y = 10, rowHeight = 0;
    for (auto& f : makeFixtures(deferSearches)) {
        Rect fr = f.view->frame();
        // Starts a new row when the fixture would pass the right edge. At a width of 800, geometry
        // (340) and centring (300) share the first row; the buttons (430) would reach 670 + 430 =
        // 1100, so they move to x 10 and y 10 + 210 + 10 = 230. The height is not checked; a
        // fixture wider than the whole view is still placed, at x 10.
        if (x + fr.width() > size.width) {
            x = 10;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        f.view->setFrameOrigin({x, y});
        root->addSubview(f.view);
        x += fr.width() + 10;
        rowHeight = std::max(rowHeight, fr.height());
    }
    return root;
}

}  // namespace gallery
