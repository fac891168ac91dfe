#include "uikit/screens/OVModalView.h"

#include "foundation/images/AttributedText.h"
#include "foundation/images/NamedImages.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"
#include "uikit/screens/OVKitShell.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

namespace {

// A label that draws every line of its text, wrapped at its width, as the
// measuring of sizeForTextFieldForWidth lays it out.
class MessageLabel : public OVTextField {
public:
    using OVTextField::OVTextField;
    void drawRect(const plat::Rect&) override {
        plat::GraphicsContext* context = plat::GraphicsContext::current();
        if (!context) return;
        const plat::Rect area = bounds().insetBy(kFieldTextInset, 0);
        plat::TextLayout layout(attributedStringValue(), {area.width(), kUnboundedTextHeight});
        layout.draw(*context, area);
    }
};

// The same text with every run centred.
plat::AttributedString centred(const plat::AttributedString& text) {
    plat::AttributedString result;
    int64_t at = 0;
    for (const auto& run : text.runs()) {
        plat::TextStyle style = run.style;
        style.alignment = int(plat::TextAlignment::Center);
        result.appendText(text.text().substr(size_t(at), size_t(run.length)), style);
        at += run.length;
    }
    return result;
}

}  // namespace

OVModalView::OVModalView(plat::Rect frame) : OVView(frame) {}

void OVModalView::initialize() {
    setWantsLayer(true);
    setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    setBackgroundColor(plat::Color::white(1));
    textField_ = OVTextField::defaultTextField<MessageLabel>();
    textField_->setAutoresizingMask(plat::Autoresizing::MinXMargin | plat::Autoresizing::MaxXMargin |
                                    plat::Autoresizing::MinYMargin | plat::Autoresizing::MaxYMargin);
    addSubview(textField_);
}

void OVModalView::setHeaderTitle(const std::string& title, const std::string& text) {
    OVMutableAttributedString message;
    message.appendString(title, plat::Color::rgb255(34, 34, 34));
    message.appendString(std::string("\n"));
    message.setFont(plat::Font::named("HelveticaNeue-Light", 22), {0, message.length()});
    const plat::TextRange body = message.appendString(text, plat::Color::rgb255(155, 155, 155));
    message.setFont(plat::Font::named("HelveticaNeue", 13), body);
    const plat::AttributedString shown = centred(message);

    const plat::Size size = sizeForTextFieldForWidth(shown, kTextWidth);
    textField_->setFrameSize(size);
    textField_->setAttributedStringValue(shown);
    const plat::Rect b = bounds();
    textField_->setFrameOrigin({plat::roundPoint((b.width() - size.width) / 2),
                                plat::roundPoint((b.height() - size.height) / 2)});
}

void OVModalView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    plat::ImagePtr mark = image_ClosePopupDialog();
    if (!context || !mark) return;
    const plat::Size s = mark->size();
    const plat::Rect b = bounds();
    context->drawImage(*mark, {b.width() - s.width - kCloseMarkInset, b.height() - s.height - kCloseMarkInset, s.width, s.height},
                       {}, plat::CompositeOp::SourceOver, 1.0);
}

// The panel takes every click itself, its message included.
plat::View* OVModalView::hitTest(plat::Point) { return this; }

void OVModalView::mouseDown(const plat::Event&) {
    if (OVKitShell* shell = kitShell()) {
        shell->rightPaneHideModalView(true, true);
        return;
    }
    // Without the application's right pane the panel closes itself.
    removeFromSuperview();
}

}  // namespace lumoro
