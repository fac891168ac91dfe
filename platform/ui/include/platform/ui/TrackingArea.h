/*
 * Holds a rectangle, option bits and an owner fixed at construction, with one changing flag that
 * tells whether the mouse was last set as inside. The class detects nothing itself: its caller
 * moves the flag.
 */
#pragma once
// A rectangle of a view that reports mouse entry, exit and movement to its owner.

#include <memory>

#include "platform/ui/Geometry.h"

namespace plat {

class Responder;

namespace TrackingOption {
// Each option is a bit of its own, so they combine with |: MouseEnteredAndExited | ActiveAlways is
// 0x01 | 0x80 = 0x81.
constexpr unsigned MouseEnteredAndExited = 0x01;
constexpr unsigned MouseMoved = 0x02;
constexpr unsigned CursorUpdate = 0x04;
constexpr unsigned ActiveWhenFirstResponder = 0x10;
constexpr unsigned ActiveInKeyWindow = 0x20;
constexpr unsigned ActiveInActiveApp = 0x40;
constexpr unsigned ActiveAlways = 0x80;
constexpr unsigned AssumeInside = 0x100;
constexpr unsigned InVisibleRect = 0x200;
constexpr unsigned EnabledDuringMouseDrag = 0x400;
}  // namespace TrackingOption

class TrackingArea {
public:
    TrackingArea(Rect rect, unsigned options, Responder* owner) : rect_(rect), options_(options), owner_(owner) {}
    const Rect& rect() const { return rect_; }
    unsigned options() const { return options_; }
    Responder* owner() const { return owner_; }

    bool mouseInside() const { return inside_; }
    void setMouseInside(bool inside) { inside_ = inside; }

private:
    Rect rect_;
    unsigned options_;
    // A plain pointer: the area does not keep its owner alive.
    Responder* owner_;
    bool inside_ = false;
};
using TrackingAreaPtr = std::shared_ptr<TrackingArea>;

}  // namespace plat
