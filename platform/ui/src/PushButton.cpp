/*
 * Draws a push button in the look of the application's Qt style and runs its action on a click. A
 * press starts tracking, dragging turns the highlight on and off, and a release inside the bounds
 * calls performClick(). Sizing and drawing both take their text from effectiveTitle(), so the
 * measured and the painted title agree.
 */
#include "platform/ui/PushButton.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>

#include "Backend.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"

namespace plat {

namespace {

Color fromQColor(const QColor& c) { return Color::rgb(c.redF(), c.greenF(), c.blueF(), c.alphaF()); }

// Null before the application object exists; sizeToFit() then uses fixed margins and drawRect()
// leaves out the bezel.
QStyle* widgetStyle() { return qApp ? QApplication::style() : nullptr; }

}  // namespace

PushButton::PushButton(Rect frame) : Control(frame) {}

void PushButton::setTitle(std::string title) {
    title_ = std::move(title);
    // effectiveTitle() prefers the attributed title, so an old one would hide the new text.
    attributedTitle_.reset();
    setNeedsDisplay(true);
}

void PushButton::setAttributedTitle(const AttributedString& title) {
    attributedTitle_ = title;
    // The plain text is kept as well, because sizeToFit() hands it to the style.
    title_ = title.utf8();
    setNeedsDisplay(true);
}

AttributedString PushButton::effectiveTitle() const {
    // An attributed title keeps its own colours, also while the button is disabled; a plain one
    // takes them from the palette group chosen below.
    if (attributedTitle_) return *attributedTitle_;
    TextStyle style;
    style.font = font_;
    QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    style.foregroundColor = fromQColor(QApplication::palette().color(group, QPalette::ButtonText));
    style.alignment = int(TextAlignment::Center);
    return AttributedString(title_, style);
}

void PushButton::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay(true);
}

void PushButton::performClick() {
    if (!isEnabled() || !action_) return;
    Action action = action_;  // the action may replace itself
    action();
}

bool PushButton::containsWindowPoint(Point inWindow) const {
    return bounds().contains(convertPointFromWindow(inWindow));
}

void PushButton::setHighlighted(bool flag) {
    // Drag events come in quick succession; redrawing is needed only when the state flips.
    if (highlighted_ == flag) return;
    highlighted_ = flag;
    setNeedsDisplay(true);
}

// A disabled button does not start tracking, so the drag and release that follow are ignored too.
void PushButton::mouseDown(const Event&) {
    if (!isEnabled()) return;
    tracking_ = true;
    setHighlighted(true);
}

void PushButton::mouseDragged(const Event& e) {
    // Leaving the button drops the highlight but not the tracking, so moving back in lights it
    // again.
    if (tracking_) setHighlighted(containsWindowPoint(e.locationInWindow));
}

void PushButton::mouseUp(const Event& e) {
    if (!tracking_) return;
    tracking_ = false;
    bool inside = containsWindowPoint(e.locationInWindow);
    // The state is settled before the action runs, since the action may open, close or redraw
    // anything.
    setHighlighted(false);
    if (inside) {
        // lock() gives null, without throwing, when no shared pointer owns the button.
        auto keep = weak_from_this().lock();  // the action may close the window holding us
        performClick();
    }
}

void PushButton::sizeToFit() {
    Size text = effectiveTitle().size();
    // Rounded up so the last glyph is not cut: 41.2 by 15 becomes 42 by 15, or 66 by 23 with the
    // fixed margins when there is no style.
    QSize contents(int(std::ceil(text.width)), int(std::ceil(text.height)));
    QSize size = contents + QSize(24, 8);
    if (QStyle* style = widgetStyle()) {
        QStyleOptionButton option;
        option.text = QString::fromStdString(title_);
        option.fontMetrics = QFontMetrics(qt::toQFont(font_));
        size = style->sizeFromContents(QStyle::CT_PushButton, &option, contents, nullptr);
    }
    setFrameSize({double(size.width()), std::max(double(size.height()), 21.0)});
}

void PushButton::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsContext::current();
    if (!context) return;
    Rect area = bounds();
    if (QStyle* style = widgetStyle(); style && area.size.width >= 1 && area.size.height >= 1) {
        // The bezel is painted upright into an image, which the context then
        // places in the view's own (y-up) coordinates.
        Image bezel(area.size, 1.0);
        {
            // The inner block ends the painter before the context reads the image.
            QPainter painter(&bezel.impl().image);
            QStyleOptionButton option;
            option.rect = QRect(0, 0, int(std::lround(area.size.width)), int(std::lround(area.size.height)));
            option.palette = QApplication::palette();
            option.state = QStyle::State_Raised;
            if (isEnabled()) option.state |= QStyle::State_Enabled;
            if (highlighted_) option.state |= QStyle::State_Sunken | QStyle::State_On;
            style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, nullptr);
        }
        context->drawImage(bezel, area);
    }
    AttributedString text = effectiveTitle();
    // Centres vertically: 16 high in 28 leaves 6 on each side. Horizontal centring comes from the
    // title's alignment.
    double textHeight = text.size().height;
    context->drawAttributedString(text, {{area.origin.x, area.origin.y + (area.size.height - textHeight) / 2},
                                         {area.size.width, textHeight}});
}

}  // namespace plat
