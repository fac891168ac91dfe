#include "uikit/views/PlainViews.h"

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {

struct SharedGradient {
    plat::Color centre = plat::Color::white(0.2);
    plat::Color rim = plat::Color::rgb255(32, 36, 41);
};

int gGradientsMade = 0;

const SharedGradient& sharedGradient() {
    static const SharedGradient* gradient = [] {
        ++gGradientsMade;
        return new SharedGradient();
    }();
    return *gradient;
}

}  // namespace

void ExView::drawRect(const plat::Rect&) {
    if (auto* c = plat::GraphicsContext::current())
        c->fillRect(plat::Rect(0, 0, bounds().width() - 2, bounds().height()), plat::Color::white(1));
}

void LineView::drawRect(const plat::Rect&) {
    if (auto* c = plat::GraphicsContext::current()) c->fillRect(plat::Rect(0, 0, bounds().width(), 1), lineColor());
}

void Background::drawRect(const plat::Rect&) {
    const SharedGradient& g = sharedGradient();
    if (auto* c = plat::GraphicsContext::current()) c->fillRadialGradient(bounds(), g.centre, g.rim);
}

int Background::gradientsMade() { return gGradientsMade; }

}  // namespace lumoro
