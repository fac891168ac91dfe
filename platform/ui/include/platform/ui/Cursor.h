#pragma once
// Mouse cursors. `set()` makes one current, as a view's cursor update does.

namespace plat {

class Cursor {
public:
    enum class Kind { Arrow, PointingHand, IBeam, ResizeLeftRight, ResizeUpDown, OpenHand, ClosedHand, Crosshair };

    Cursor() = default;
    explicit Cursor(Kind kind) : kind_(kind) {}
    static Cursor arrow() { return Cursor(Kind::Arrow); }
    static Cursor pointingHand() { return Cursor(Kind::PointingHand); }
    static Cursor iBeam() { return Cursor(Kind::IBeam); }

    Kind kind() const { return kind_; }
    void set() const;
    // Marks the cursor to be set when the mouse enters a tracking area.
    void setOnMouseEntered(bool flag) { onMouseEntered_ = flag; }
    bool isSetOnMouseEntered() const { return onMouseEntered_; }

    static Cursor current();

    bool operator==(const Cursor& other) const { return kind_ == other.kind_; }

private:
    Kind kind_ = Kind::Arrow;
    bool onMouseEntered_ = false;
};

}  // namespace plat
