#pragma once
// An indeterminate spinner of radial lines: the lines fade round the
// circle and the brightest one steps on while it animates. Its steps wake
// the main thread only while it can be seen: hidden, in a hidden or
// minimised window or in none, it stays animating without a timer until
// it is drawn again.
#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/Timer.h"
#include "platform/ui/View.h"

namespace plat {

class Spinner : public View {
public:
    using View::View;
    ~Spinner() override;

    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; setNeedsDisplay(true); }
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n) { lines_ = n > 0 ? n : 1; setNeedsDisplay(true); }
    double lineLength() const { return lineLength_; }
    void setLineLength(double l) { lineLength_ = l; setNeedsDisplay(true); }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = w; setNeedsDisplay(true); }
    double innerMargin() const { return innerMargin_; }
    void setInnerMargin(double m) { innerMargin_ = m; setNeedsDisplay(true); }

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return animating_; }
    int step() const { return step_; }

    void drawRect(const Rect& dirty) override;

private:
    Color color_ = Color::rgb(0, 0, 0);
    int lines_ = 12;
    double lineLength_ = 6;
    double lineWidth_ = 2;
    double innerMargin_ = 4;
    int step_ = 0;
    bool animating_ = false;
    TimerPtr timer_;
};

}  // namespace plat
