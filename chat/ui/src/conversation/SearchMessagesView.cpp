/*
 * Lays out a search bar with a text field, two arrows and a cancel button, and passes the user's
 * actions on to callbacks. It does no searching itself: text changes go to the search callback,
 * Enter and the down arrow both ask for the next hit, the up arrow for the previous one.
 * showSearchBox sets the four callbacks together; each may be empty and is tested before it is
 * called.
 */
#include "chat/ui/conversation/SearchMessagesView.h"

#include <cmath>

#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

namespace {

// The bundle's arrow, or a drawn chevron where the bundle has none.
plat::ImagePtr searchArrow(const std::string& name, bool up) {
    if (auto image = imageNamed(name)) return image;
    auto image = plat::Image::make({16, 16});
    plat::GraphicsContext context(*image);
    plat::BezierPath path;
    // The tip is at 11 for up and at 5 for down, so the chevron relies on y growing upwards in the
    // image.
    const double tip = up ? 11 : 5, base = up ? 5 : 11;
    path.moveTo({3, base});
    path.lineTo({8, tip});
    path.lineTo({13, base});
    context.strokePath(path, plat::Color::rgb255(29, 128, 204));
    return image;
}

std::shared_ptr<OVImageButton> arrowButton(const std::string& name, bool up) {
    auto image = searchArrow(name, up);
    auto button = OVView::make<OVImageButton>(plat::Rect{{0, 0}, image->size()});
    button->setBackgroundImage(image, OVImageButton::State::Normal);
    return button;
}

}  // namespace

void SearchMessagesView::initialize() {
    using namespace plat::Autoresizing;
    const double width = bounds().width();
    // 160 units are kept free for the arrows and the cancel button: a bar 500 wide gets a field of
    // 340. The lower bound of 0 avoids a negative width in a very narrow bar.
    searchField_ = OVSearchTextField::make(plat::Rect{{0, 0}, {std::max(0.0, width - 160), 30}});
    searchField_->setAutoresizingMask(WidthSizable);
    searchField_->setWantsLayer(true);
    // The field reports back through searchFieldTextChange and searchFieldDidEnter.
    searchField_->setDelegate(this);
    addSubview(searchField_);
    setCenterByView(*searchField_, this);

    cancelButton_ = OVTextButton::standartUserProfileButtonWithTitle(LocalizedStringTable::lookup("Search.Cancel"));
    cancelButton_->setFont(plat::Font::named("Helvetica-Light", 15));
    cancelButton_->setTextColor(plat::Color::rgb255(29, 128, 204));
    cancelButton_->sizeToFit();
    cancelButton_->setAutoresizingMask(MinXMargin);
    addSubview(cancelButton_);
    setCenterByView(*cancelButton_, this);
    // Read after the field has been centred, because its final right edge decides where the cancel
    // button goes.
    const double fieldEnd = std::floor(searchField_->frame().maxX());
    const double cancelWidth = cancelButton_->frame().width();
    // Centres the button in the space right of the field. With a bar of 500, a field ending at 420
    // and a button 50 wide, x is 420 + (80 - 50) / 2 = 435.
    const double cancelX = fieldEnd + std::trunc(((std::floor(width) - fieldEnd) - cancelWidth) / 2);
    cancelButton_->setFrameOrigin({cancelX, cancelButton_->frame().origin.y});
    // This handler and the two below capture a plain this, so the buttons must not be clicked once
    // the bar is gone. They look up the callback at the time of the click, so showSearchBox may be
    // called after initialize, or again later.
    cancelButton_->setTapBlock([this] {
        if (closeCallback_) closeCallback_();
    });

    prevButton_ = arrowButton("SearchUp", true);
    nextButton_ = arrowButton("SearchDown", false);
    prevButton_->addClickHandler([this](OVImageButton&) {
        if (prevCallback_) prevCallback_();
    });
    nextButton_->addClickHandler([this](OVImageButton&) {
        if (nextCallback_) nextCallback_();
    });
    addSubview(prevButton_);
    addSubview(nextButton_);
    setCenterByView(*prevButton_, this);
    setCenterByView(*nextButton_, this);
    // Centring is used here for the height alone; the x positions it gave are replaced by fixed
    // ones at the left edge.
    const double y = prevButton_->frame().origin.y;
    prevButton_->setFrameOrigin({23, y});
    nextButton_->setFrameOrigin({46, y});
}

// Replaces all four at once, so an empty argument switches off the callback set before.
void SearchMessagesView::showSearchBox(SearchCallback search, Callback next, Callback prev, Callback close) {
    searchCallback_ = std::move(search);
    nextCallback_ = std::move(next);
    prevCallback_ = std::move(prev);
    closeCallback_ = std::move(close);
}

// The field turns down the first offer of the focus (the one a window
// makes while it is set up); the bar's own request is the user's, so it
// asks again.
bool SearchMessagesView::becomeFirstResponder() {
    return searchField_->becomeFirstResponder() || searchField_->becomeFirstResponder();
}

bool SearchMessagesView::resignFirstResponder() { return searchField_->textField()->resignFirstResponder(); }

void SearchMessagesView::searchFieldTextChange(const std::string& text) {
    if (searchCallback_) searchCallback_(text);
}

void SearchMessagesView::searchFieldDidEnter() {
    if (nextCallback_) nextCallback_();
}

void SearchMessagesView::drawRect(const plat::Rect& dirty) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const plat::Rect b = bounds();
    context->fillRect(b, plat::Color::rgb255(255, 255, 255));
    // Drawn after the white background, which would otherwise cover this line. Both span the whole
    // bounds, whatever part was reported dirty.
    context->fillRect({{0, 0}, {b.width(), 1}}, plat::Color::rgb255(228, 228, 228));
    (void)dirty;
}

}  // namespace lumoro
