/*
 * Draws a ring of lines whose brightest one moves on at each timer tick. A repeating timer, 12
 * times a second, advances step_ and asks for a redraw, and drawRect derives each line's alpha
 * from its distance to step_. animating_ records that spinning is wanted and timer_ that it is
 * running, so drawRect can start a timer that ended out of sight.
 */
#include "platform/ui/Spinner.h"

#include <cmath>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/InSight.h"

namespace plat {

Spinner::~Spinner() { stopAnimation(); }

void Spinner::startAnimation() {
    animating_ = true;
    if (timer_) return;
    // The timer's callback holds only a weak reference, so a running timer does not keep the
    // spinner alive.
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = Timer::scheduled(1.0 / 12, true, [weak](Timer& t) {
        auto self = std::static_pointer_cast<Spinner>(weak.lock());
        if (!self) {
            t.invalidate();
            return;
        }
        // Out of sight the lines need not step: the timer ends, and the
        // next drawing (the spinner or its window shown again) starts it anew.
        if (!isInSight(*self)) {
            t.invalidate();
            self->timer_.reset();
            return;
        }
        self->step_ = (self->step_ + 1) % self->lines_;
        self->setNeedsDisplay(true);
    });
}

void Spinner::stopAnimation() {
    animating_ = false;
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void Spinner::drawRect(const Rect&) {
    if (animating_ && !timer_) startAnimation();
    GraphicsContext* context = GraphicsContext::current();
    if (!context) return;
    Rect b = bounds();
    Point c{b.minX() + b.width() / 2, b.minY() + b.height() / 2};
    for (int i = 0; i < lines_; ++i) {
        double angle = M_PI / 2 - 2 * M_PI * i / lines_;
        double age = double((i - step_ + lines_) % lines_) / lines_;
        Color color = color_;
        color.alpha = color_.alpha * (1.0 - 0.8 * age);
        Point from{c.x + innerMargin_ * std::cos(angle), c.y + innerMargin_ * std::sin(angle)};
        Point to{c.x + (innerMargin_ + lineLength_) * std::cos(angle), c.y + (innerMargin_ + lineLength_) * std::sin(angle)};
        context->strokeLine(from, to, color, lineWidth_);
    }
}

}  // namespace plat
