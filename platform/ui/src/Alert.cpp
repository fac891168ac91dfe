/*
 * Builds an alert from an optional icon, wrapped text and a row of buttons, and presents it as a
 * blocking modal, a non-blocking modal or a sheet. Each presentation first runs layout(), which
 * creates the window once and rebuilds its content from the stored texts and titles. Clicks and
 * keys both reach pressButton(), which turns a button index into a return code, and finish() hands
 * that code to the session that mode_ names. While showing_ is set, further requests to present
 * are refused, so mode_ describes a single session.
 */
#include "platform/ui/Alert.h"

#include "platform/ui/BorderlessWindow.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "platform/ui/AttributedString.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

constexpr double kWidth = 420;
constexpr double kMargin = 20;
constexpr double kButtonHeight = 24;
constexpr double kButtonMinWidth = 80;
constexpr double kButtonGap = 12;
constexpr double kLineGap = 4;

const Font& messageFont() {
    static const Font font = Font::boldSystemFont(13);
    return font;
}
const Font& infoFont() {
    static const Font font = Font::systemFont(11);
    return font;
}

TextStyle styleWith(const Font& font) {
    TextStyle style;
    style.font = font;
    return style;
}
double textWidth(const std::string& text, const Font& font) {
    return AttributedString(text, styleWith(font)).size().width;
}
// Measured on a sample with a tall letter and a descender, so that lines have equal height
// whatever they contain.
double lineHeight(const Font& font) { return AttributedString("Hg", styleWith(font)).size().height; }

// Greedy word wrap to `width`; explicit line breaks are kept.
std::vector<std::string> wrap(const std::string& text, const Font& font, double width) {
    // Empty text gives no lines at all, while a blank line between two paragraphs gives one empty
    // string and so keeps its height.
    std::vector<std::string> lines;
    std::istringstream paragraphs(text);
    std::string paragraph;
    while (std::getline(paragraphs, paragraph)) {
        std::istringstream words(paragraph);
        std::string word, line;
        while (words >> word) {
            std::string candidate = line.empty() ? word : line + " " + word;
            // The test for an empty line lets a word wider than `width` take a line of its own;
            // without it an empty line would be pushed first.
            if (!line.empty() && textWidth(candidate, font) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// Draws the message lines and then the info lines from the top down. The line heights and the gap
// must match the textHeight sum in layout(), which sizes this view.
class AlertTextView : public View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
    void drawRect(const Rect&) override {
        auto* context = GraphicsContext::current();
        if (!context) return;
        double y = 0;
        for (const auto& line : message) {
            context->drawText(line, Rect(0, y, bounds().width(), lineHeight(messageFont())),
                              {messageFont(), Color::black(), TextAlignment::Left});
            y += lineHeight(messageFont());
        }
        if (!info.empty()) y += kLineGap * 2;
        for (const auto& line : info) {
            context->drawText(line, Rect(0, y, bounds().width(), lineHeight(infoFont())),
                              {infoFont(), Color::black(), TextAlignment::Left});
            y += lineHeight(infoFont());
        }
    }
    std::vector<std::string> message, info;
};

// Needs a non-null icon: layout() creates this view just when iconSide is above zero, which takes
// a valid image.
class AlertIconView : public View {
public:
    AlertIconView(Rect frame, ImagePtr icon) : View(frame), icon_(std::move(icon)) {}
    void drawRect(const Rect&) override {
        if (auto* context = GraphicsContext::current()) icon_->drawInRect(*context, bounds());
    }

private:
    ImagePtr icon_;
};

class AlertButton : public View {
public:
    AlertButton(Rect frame, std::string title, bool isDefault, std::function<void()> action)
        : View(frame), title_(std::move(title)), default_(isDefault), action_(std::move(action)) {}
    void drawRect(const Rect&) override {
        auto* context = GraphicsContext::current();
        if (!context) return;
        Rect box = bounds();
        Color fill = default_ ? Color::rgb255(52, 120, 246) : Color::white(1);
        if (pressed_) fill = default_ ? Color::rgb255(30, 90, 210) : Color::white(0.85);
        context->fillRoundedRect(box, 5, fill);
        context->strokeRoundedRect(box, 5, Color::white(0.7), 1);
        double h = lineHeight(Font::systemFont(13));
        context->drawText(title_, Rect(0, (box.height() - h) / 2, box.width(), h),
                          {Font::systemFont(13), default_ ? Color::white(1) : Color::black(), TextAlignment::Center});
    }
    void mouseDown(const Event&) override {
        pressed_ = true;
        setNeedsDisplay(true);
    }
    // Fires if the press began on this button and the release lies within its bounds, edges
    // included; dragging off before releasing cancels. press() comes last because the action may
    // replace the alert's views.
    void mouseUp(const Event& e) override {
        bool wasPressed = pressed_;
        pressed_ = false;
        setNeedsDisplay(true);
        Point p = convertPointFromWindow(e.locationInWindow);
        Rect b = bounds();
        if (wasPressed && p.x >= b.minX() && p.x <= b.maxX() && p.y >= b.minY() && p.y <= b.maxY()) press();
    }
    void press() {
        // The local copy keeps the closure alive while it runs, even if running it releases this
        // button.
        auto action = action_;
        if (action) action();
    }
    const std::string& title() const { return title_; }

private:
    std::string title_;
    bool default_;
    bool pressed_ = false;
    std::function<void()> action_;
};

// Background and key handling of the alert. It accepts first responder status so that Return,
// keypad Enter and Escape work without a click; other keys do nothing here.
class AlertContentView : public View {
public:
    AlertContentView(Rect frame, std::function<void()> pressDefault, std::function<void()> pressCancel)
        : View(frame), pressDefault_(std::move(pressDefault)), pressCancel_(std::move(pressCancel)) {}
    bool acceptsFirstResponder() const override { return true; }
    void drawRect(const Rect&) override {
        if (auto* context = GraphicsContext::current()) context->fillRect(bounds(), Color::white(0.93));
    }
    void keyDown(const Event& e) override {
        if (e.keyCode == KeyCode::Return || e.keyCode == KeyCode::KeypadEnter) pressDefault_();
        else if (e.keyCode == KeyCode::Escape) pressCancel_();
    }

private:
    std::function<void()> pressDefault_;
    std::function<void()> pressCancel_;
};

}  // namespace

Alert::Alert() = default;

// Ends a session still on screen with the abort code. This happens in the destructor body, while
// window_ and the handlers still exist.
Alert::~Alert() {
    if (showing_) finish(ModalSession::kModalAbort);
}

void Alert::setMessageText(std::string text) { messageText_ = std::move(text); }
void Alert::setInformativeText(std::string text) { informativeText_ = std::move(text); }

// The returned index is also the button's offset from kFirstButtonReturn in the result code. The
// button's view appears at the next layout().
size_t Alert::addButtonWithTitle(const std::string& title) {
    titles_.push_back(title);
    return titles_.size() - 1;
}

// Gives nullptr until layout() has made the views. Each layout() replaces them, so do not keep the
// pointer across window() or a presentation.
View* Alert::buttonView(size_t index) const { return index < buttons_.size() ? buttons_[index].get() : nullptr; }

Window& Alert::window() {
    layout();
    return *window_;
}

void Alert::layout() {
    // The default title stays in titles_, so a button added after this point gets index 1.
    if (titles_.empty()) titles_.push_back("OK");
    // The longer side of the icon, capped at 70, gives a square. A 32 by 16 icon gives 32, so the
    // text starts at 20 + 32 + 20 = 72 and has 420 - 20 - 72 = 328 to wrap in; with no icon it
    // starts at 20 and has 380.
    const double iconSide = icon_ && icon_->isValid() ? std::min(70.0, std::max(icon_->size().width, icon_->size().height)) : 0;
    const double textLeft = kMargin + (iconSide > 0 ? iconSide + kMargin : 0);
    double textWidthAvailable = kWidth - kMargin - textLeft;
    auto message = wrap(messageText_, messageFont(), textWidthAvailable);
    auto info = informativeText_.empty() ? std::vector<std::string>{} : wrap(informativeText_, infoFont(), textWidthAvailable);
    double textHeight = message.size() * lineHeight(messageFont()) +
                        (info.empty() ? 0 : kLineGap * 2 + info.size() * lineHeight(infoFont()));
    // The taller of text and icon plus 84 for three margins and the button row: a 70 high icon
    // beside shorter text gives 154.
    double height = kMargin + std::max(textHeight, iconSide) + kMargin + kButtonHeight + kMargin;
    if (!window_) window_ = std::make_unique<Window>(Rect(0, 0, kWidth, height), WindowStyle::Titled);
    window_->setContentSize({kWidth, height});
    // The closures hold a plain pointer to this alert, which owns the window that holds them, so
    // the alert must stay at its address.
    auto content = std::make_shared<AlertContentView>(
        Rect(0, 0, kWidth, height), [this] { pressButton(0); },
        [this] {
            if (const auto cancel = cancelButtonIndex()) pressButton(*cancel);
        });
    window_->setContentView(content);
    window_->setTitle(messageText_);

    if (iconSide > 0)
        content->addSubview(std::make_shared<AlertIconView>(
            Rect(kMargin, height - kMargin - iconSide, iconSide, iconSide), icon_));
    // The content view counts y from the bottom, so the top of the text is reached by subtracting
    // from height; the buttons sit at y = kMargin.
    auto text = std::make_shared<AlertTextView>(
        Rect(textLeft, height - kMargin - textHeight, textWidthAvailable, textHeight));
    text->message = std::move(message);
    text->info = std::move(info);
    content->addSubview(text);

    buttons_.clear();
    double right = kWidth - kMargin;
    // Buttons run from right to left, the first and default one at the right edge. With two of
    // minimum width, the first spans 320 to 400 and the second 228 to 308.
    for (size_t i = 0; i < titles_.size(); ++i) {
        double width = std::max(kButtonMinWidth, textWidth(titles_[i], Font::systemFont(13)) + 24);
        auto button = std::make_shared<AlertButton>(Rect(right - width, kMargin, width, kButtonHeight), titles_[i], i == 0,
                                                    [this, i] { pressButton(i); });
        content->addSubview(button);
        buttons_.push_back(button);
        right -= width + kButtonGap;
    }
    window_->makeFirstResponder(content.get());
}

// A modal alert is centred on the screen of the window the user works in
// (its content rectangle starts at the screen's corner).
void Alert::centreOnScreen() {
    const Rect screen = BorderlessWindow::visibleScreenFrame(Window::keyWindow());
    const Rect own = window_->contentRect();
    // Needs layout() to have made window_. A 420 by 154 alert on a 1440 by 900 screen at the
    // origin lands at (510, 373); rounding keeps the position whole.
    window_->setFrameOrigin({std::round(screen.origin.x + (screen.size.width - own.size.width) / 2),
                             std::round(screen.origin.y + (screen.size.height - own.size.height) / 2)});
}

// Returns the code of the pressed button once the session ends, or the abort code at once if the
// alert is already showing.
long Alert::runModal() {
    if (showing_) return ModalSession::kModalAbort;
    layout();
    centreOnScreen();
    // Set before the session starts, because finish() does nothing while mode_ is None and the
    // alert could not be closed by its buttons.
    mode_ = Mode::Modal;
    showing_ = true;
    long code = ModalSession::runModalForWindow(*window_);
    mode_ = Mode::None;
    showing_ = false;
    window_->orderOut();
    return code;
}

// Returns without waiting for an answer. The alert must outlive the session, since the callback
// uses `this`.
void Alert::showModal(std::function<void(long)> handler) {
    if (showing_) return;
    layout();
    centreOnScreen();
    mode_ = Mode::Modal;
    showing_ = true;
    ModalSession::beginForWindow(*window_, [this, handler = std::move(handler)](long code) {
        // The state is reset before the handler runs, so the handler may present this same alert
        // again.
        mode_ = Mode::None;
        showing_ = false;
        window_->orderOut();
        if (handler) handler(code);
    });
}

void Alert::beginSheetModalForWindow(Window& parent, std::function<void(long)> handler) {
    if (showing_) return;
    layout();
    sheetHandler_ = std::move(handler);
    mode_ = Mode::Sheet;
    showing_ = true;
    Window* sheet = window_.get();
    bool attached = Sheet::begin(parent, *sheet, [this, sheet](long code) {
        sheet->orderOut();
        mode_ = Mode::None;
        showing_ = false;
        // Emptying the member before the call lets the handler start a new sheet without its own
        // handler being cleared afterwards.
        if (auto handler = std::exchange(sheetHandler_, nullptr)) handler(code);
    });
    // If the sheet could not be attached, the state is rolled back and the handler is dropped, so
    // that a later presentation is not refused.
    if (!attached) {
        mode_ = Mode::None;
        showing_ = false;
        sheetHandler_ = nullptr;
    }
}

// Picks the button for Escape: the first one titled kCancelTitle, or else a sole button. With two
// buttons and no such title there is none, and Escape does nothing.
std::optional<size_t> Alert::cancelButtonIndex() const {
    for (size_t i = 0; i < titles_.size(); ++i)
        if (titles_[i] == kCancelTitle) return i;
    if (titles_.size() == 1) return 0;
    return std::nullopt;
}

void Alert::pressButton(size_t index) {
    if (index >= titles_.size()) return;
    finish(kFirstButtonReturn + long(index));
}

void Alert::finish(long code) {
    switch (mode_) {
        case Mode::Modal:
            // Stops the modal session only if it belongs to this alert's window; otherwise the
            // code would end another window's session.
            if (ModalSession::modalWindow() == window_.get()) ModalSession::stopModalWithCode(code);
            break;
        case Mode::Sheet:
            Sheet::end(*window_, code);
            break;
        case Mode::None:
            break;
    }
}

}  // namespace plat
