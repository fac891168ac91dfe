/*
 * Builds one fixed-size window with a square picture area on the left and a read-only, centred
 * text field to its right, both on a white ground. The first request creates it and later ones
 * return the same window. Picture and text start empty here.
 */
#include "chat/ui/messagecells/EncryptedKeyWindow.h"

#include <cmath>

#include "foundation/LocalizedStringTable.h"
#include "uikit/text/OVHyperlinkTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

EncryptedKeyWindow& EncryptedKeyWindow::sharedManager() {
    // Never destroyed: a window must not outlive the application at exit.
    static auto* window = new EncryptedKeyWindow();
    return *window;
}

EncryptedKeyWindow::EncryptedKeyWindow()
    : plat::Window({400, 400, 700, 330}, plat::WindowStyle::Titled | plat::WindowStyle::Closable) {
    const plat::Size size{700, 330};
    auto ground = OVView::make<OVView>(plat::Rect{{0, 0}, size});
    ground->setBackgroundColor(plat::Color::rgb(1, 1, 1));
    setContentView(ground);
    // Half of the height the picture leaves free, rounded, so that it sits centred; the same inset
    // is its left margin. A side of 300 would give (330 - 300) / 2 = 15.
    const double inset = double(std::round(float((size.height - kPictureSide) / 2)));
    imageView_ = std::make_shared<plat::ImageView>(plat::Rect{inset, inset, kPictureSide, kPictureSide});
    ground->addSubview(imageView_);
    textField_ = std::make_shared<OVHyperlinkTextField>(plat::Rect{{inset + kPictureSide + 40, inset}, kTextSize});
    textField_->setAlignment(plat::TextAlignment::Center);
    textField_->setFont(plat::Font::named("HelveticaNeue", 14));
    textField_->setEditable(false);
    textField_->setSelectable(false);
    textField_->setBordered(false);
    textField_->setBezeled(false);
    textField_->setHardYOffset(25);
    ground->addSubview(textField_);
    setTitle(LocalizedStringTable::lookup("EncryptionKey.EncryptionKey"));
}

}  // namespace lumoro
