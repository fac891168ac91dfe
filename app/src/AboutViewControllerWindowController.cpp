/*
 * Builds the fixed-size window that shows the application's icon, name and version. loadWindow()
 * lays out the content and keeps the version label in version_, still empty; windowDidLoad() then
 * writes versionText() into it. windowDidLoad() uses version_ without a check, so loadWindow() has
 * to have run first.
 */
#include "app/AboutViewControllerWindowController.h"

#include "app/SorvantaWindow.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

#ifndef LUMORO_VERSION
// A build that defines no LUMORO_VERSION still compiles and shows "0" as its version.
#define LUMORO_VERSION "0"
#endif

namespace lumoro {

namespace {

// Takes every key press so none reaches another window.
class AboutContentView : public OVView {
public:
    using OVView::OVView;
    bool acceptsFirstResponder() const override { return true; }
    // Typing goes nowhere; Escape closes the window.
    void keyDown(const plat::Event& e) override {
        if (e.keyCode == plat::KeyCode::Escape) OVView::keyDown(e);
    }
};

// The field spans the full width of the window, so centred text sits in the middle of the window
// whatever its length.
std::shared_ptr<plat::TextField> centredLabel(const std::string& text, const plat::Font& font, double y) {
    auto field = OVTextField::defaultTextField();
    field->setBezeled(false);
    field->setFont(font);
    field->setAlignment(plat::TextAlignment::Center);
    field->setStringValue(text);
    field->setFrame({0, y, AboutViewControllerWindowController::kSize.width, 22});
    return field;
}

// Replaces the first "%@" and leaves later ones alone: "Version %@" with "0" gives "Version 0". A
// translation without the placeholder comes back unchanged, and the value is then not shown.
std::string replacePlaceholder(std::string format, const std::string& value) {
    const size_t at = format.find("%@");
    if (at != std::string::npos) format.replace(at, 2, value);
    return format;
}

}  // namespace

std::string AboutViewControllerWindowController::versionText() {
    return replacePlaceholder(LocalizedStringTable::lookup("Version %@"), LUMORO_VERSION);
}

std::unique_ptr<plat::Window> AboutViewControllerWindowController::loadWindow() {
    auto window = std::make_unique<plat::Window>(plat::Rect({0, 0}, kSize),
                                                 plat::WindowStyle::Titled | plat::WindowStyle::Closable);
    window->setTitle(LocalizedStringTable::lookup("About.Title"));
    // Equal minimum and maximum sizes keep the window from being resized; the fixed frames below
    // rely on that.
    window->setMinSize(kSize);
    window->setMaxSize(kSize);
    window->setFrameOrigin(SorvantaWindow::centredOrigin(kSize));
    auto content = OVView::make<AboutContentView>(plat::Rect({0, 0}, kSize));
    content->setBackgroundColor(plat::Color::white(0.96));
    auto icon = std::make_shared<plat::ImageView>(plat::Rect((kSize.width - 96) / 2, 100, 96, 96));
    icon->setImage(imageNamed("AppIcon"));
    content->addSubview(icon);
    content->addSubview(centredLabel(LocalizedStringTable::lookup("App.Name"), plat::Font::boldSystemFont(15), 66));
    version_ = centredLabel({}, plat::Font::systemFont(12), 40);
    content->addSubview(version_);
    window->setContentView(content);
    // Key presses go to the first responder, so the content view has to hold that role for its
    // keyDown() to see them.
    window->makeFirstResponder(content.get());
    return window;
}

void AboutViewControllerWindowController::windowDidLoad() { version_->setStringValue(versionText()); }

}  // namespace lumoro
