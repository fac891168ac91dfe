/*
 * Acts on the left and right panes for its callers and shows where the keyboard is. The panes are
 * looked up on each call and cast to the concrete screens some calls need; without a suitable pane
 * the call does nothing or answers false. keyStops gathers the places the keyboard can visit, and
 * showFocusOf matches the focused responder against a fresh list to move a single ring.
 */
#include "app/SorvantaRoutedPanes.h"

#include "account/tab/AccountSettingsViewController.h"
#include "app/Sorvanta.h"
#include "app/LeftViewController.h"
#include "app/RightViewController.h"
#include "platform/core/Log.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "uikit/lists/OVTableView.h"
#include "uikit/screens/OVNavigationController.h"
#include "uikit/views/FocusRingView.h"

namespace lumoro {

namespace {

// The pane as a screen, when it is one.
template <class Pane>
OVViewController* screenOf(Pane* pane) {
    return dynamic_cast<OVViewController*>(pane);
}

// The navigation of the right pane's screens: the pane's own stack, or the
// pane itself where it is one.
OVNavigationController* rightNavigation() {
    OVViewController* screen = screenOf(Sorvanta::rightViewController());
    // RightViewController is tried first because its stack is wanted, not the pane. The stack can
    // be null, and callers test for that.
    if (auto* pane = dynamic_cast<RightViewController*>(screen)) return pane->navigationViewController().get();
    return dynamic_cast<OVNavigationController*>(screen);
}

// What takes the keyboard in a toolbar item: its button, or the first
// control of its view that takes it (the search box's field, the status button).
plat::View* firstKeyViewIn(plat::View& view) {
    // Depth first: the view itself, then each subview's whole branch, so the first control in
    // subview order wins.
    if (view.acceptsFirstResponder() && !view.isHidden()) return &view;
    for (const plat::ViewPtr& sub : view.subviews())
        if (plat::View* found = firstKeyViewIn(*sub)) return found;
    return nullptr;
}

plat::View* keyViewOf(const plat::ToolbarItem& item) {
    // An item with a view of its own is never judged by its button. Without one it needs both an
    // image and a button that takes the keyboard, so an item with neither gives null and makes no
    // stop.
    if (item.view()) return firstKeyViewIn(*item.view());
    const plat::ViewPtr& button = item.barView();
    return item.image() && button && button->acceptsFirstResponder() ? button.get() : nullptr;
}

// A stop inside a scrolled document (the account tab's rows) is scrolled
// into sight as the keyboard reaches it.
void scrollIntoView(plat::View& view) {
    for (plat::View* above = view.superview(); above; above = above->superview()) {
        auto* clip = dynamic_cast<plat::ClipView*>(above);
        if (!clip || !clip->documentView()) continue;
        // The rectangle is converted to the coordinates of the document being scrolled. Only the
        // nearest clip view with a document is moved.
        clip->scrollRectToVisible(view.convertRectTo(view.bounds(), clip->documentView()));
        return;
    }
}

void focusView(plat::View* view) {
    if (plat::Window* window = view ? view->window() : nullptr) window->makeFirstResponder(view);
}

}  // namespace

bool SorvantaRoutedPanes::isNavigationLocked() const {
    OVNavigationController* navigation = rightNavigation();
    return navigation && navigation->isLocked();
}

bool SorvantaRoutedPanes::hasOpenDialog() const {
    RightPane* pane = Sorvanta::rightViewController();
    // True for a current conversation whether or not it is in front; isConversationInFront asks
    // the narrower question.
    return pane && pane->currentConversation().has_value();
}

bool SorvantaRoutedPanes::isConversationInFront() const {
    RightPane* pane = Sorvanta::rightViewController();
    return pane && pane->isActiveDialog();
}

bool SorvantaRoutedPanes::isModalViewActive() const {
    RightPane* pane = Sorvanta::rightViewController();
    return pane && pane->isModalViewActive();
}

void SorvantaRoutedPanes::hideModalView() {
    if (RightPane* pane = Sorvanta::rightViewController()) pane->hideModalView(true, true);
}

void SorvantaRoutedPanes::navigationGoBack() {
    if (RightPane* pane = Sorvanta::rightViewController()) pane->navigationGoBack();
}

void SorvantaRoutedPanes::rightButtonAction() {
    // With a navigation the button belongs to its current screen, and an empty navigation does
    // nothing: the pane itself is not tried instead.
    if (OVNavigationController* navigation = rightNavigation()) {
        if (const auto& current = navigation->currentController()) current->rightButtonAction();
        return;
    }
    if (OVViewController* screen = screenOf(Sorvanta::rightViewController())) screen->rightButtonAction();
}

void SorvantaRoutedPanes::focusConversation() {
    OVViewController* screen = screenOf(Sorvanta::rightViewController());
    if (auto* pane = dynamic_cast<RightViewController*>(screen)) {
        const auto& messages = pane->messagesViewController();
        // A conversation screen that is not loaded is passed over for the pane's own view, and is
        // not asked for a view just to focus it.
        if (messages && messages->isViewLoaded()) {
            focusView(messages->keyView().get());
            return;
        }
    }
    if (screen && screen->isViewLoaded()) focusView(screen->view().get());
}

void SorvantaRoutedPanes::showSearchBox() {
    OVViewController* screen = screenOf(Sorvanta::rightViewController());
    auto* pane = dynamic_cast<RightViewController*>(screen);
    if (!pane || !pane->messagesViewController()) {
        LUM_LOG_INFO("no conversation screen to search in");
        return;
    }
    pane->messagesViewController()->showSearchBox();
}

void ConversationScreen::showSearchBox() { LUM_LOG_INFO("the conversation has no search box yet"); }
std::shared_ptr<plat::View> ConversationScreen::keyView() { return view(); }
std::vector<KeyStop> ConversationScreen::keyStops() { return {}; }
void ConversationScreen::setConnectionBannerState(int state) {
    LUM_LOG_INFO("connection banner state %d: the conversation has no banner", state);
}

void SorvantaRoutedPanes::focusLeftPane() {
    OVViewController* screen = screenOf(Sorvanta::leftViewController());
    if (screen && screen->isViewLoaded()) focusView(screen->view().get());
}

void SorvantaRoutedPanes::backOrClose() {
    auto item = plat::MenuItem::make("Profile.Back");
    // Goes through the first controller with a menu item as sender, so popovers, sheets and modal
    // views close first; navigationGoBack above goes straight to the pane.
    sorvanta_.firstController().backOrClose(std::any(item));
}

// The stops come in the order list, account rows, tab strip, toolbar, conversation. A stop points
// at live views and borrows its name from row keys and labels, so use the result at once and do
// not keep it. The last flag marks a stop that is pressed, which is why a toolbar text field gets
// false.
std::vector<KeyStop> SorvantaRoutedPanes::keyStops() const {
    std::vector<KeyStop> stops;
    auto* left = dynamic_cast<LeftViewController*>(screenOf(Sorvanta::leftViewController()));
    plat::Window* window = left && left->isViewLoaded() ? left->view()->window() : nullptr;
    // The list the arrows move: the left column's shown list.
    if (OVTableView* list = OVTableView::current(); list && list->window() && list->scrollView())
        stops.push_back({list, list->scrollView().get(), "the list"});
    // The account tab's rows, top to bottom, each pressed by Return or Space.
    if (auto* settings = left ? dynamic_cast<AccountSettingsViewController*>(left->settingsViewController().get()) : nullptr;
        settings && settings->isViewLoaded() && settings->view()->window())
        for (size_t i = 0; i < settings->rows().size(); ++i)
            if (plat::View* row = settings->rows()[i].get(); row->window() && !row->isHiddenOrHasHiddenAncestor())
                stops.push_back({row, row, settings->rowKeys()[i].c_str(), true});
    // The tab strip below it, which marks its own cell.
    const auto& strip = left ? left->tabController() : nullptr;
    if (strip && strip->window() && !strip->isHiddenOrHasHiddenAncestor())
        stops.push_back({strip.get(), nullptr, "the tab strip", true});
    // The toolbar's controls, left to right.
    if (const auto toolbar = window ? plat::Toolbar::windowToolbar(*window) : nullptr)
        for (const plat::ToolbarItemPtr& item : toolbar->items())
            if (plat::View* control = keyViewOf(*item))
                stops.push_back({control, item->barView().get(), item->label().c_str(),
                                 !dynamic_cast<plat::TextField*>(control)});
    auto* pane = dynamic_cast<RightViewController*>(screenOf(Sorvanta::rightViewController()));
    // The conversation's own stops come last, and only while it is in front, so a covered
    // conversation adds none.
    if (pane && pane->isActiveDialog() && pane->messagesViewController())
        for (const KeyStop& stop : pane->messagesViewController()->keyStops()) stops.push_back(stop);
    return stops;
}

void SorvantaRoutedPanes::showFocusOf(plat::Responder* focus) {
    const KeyStop* held = nullptr;
    // Kept in a local because held points into it. With no focus the list is not built, held stays
    // null and the ring is given no view to surround.
    const std::vector<KeyStop> stops = focus ? keyStops() : std::vector<KeyStop>{};
    for (const KeyStop& stop : stops)
        if (stop.responder == focus) held = &stop;
    if (!focusRing_) focusRing_ = OVView::make<FocusRingView>(plat::Rect{});
    plat::Responder* heldBy = held ? held->responder : nullptr;
    plat::View* ring = held ? held->ring : nullptr;
    // Both the stop and the ring are compared. Going from nowhere to the tab strip leaves the ring
    // null on both sides, yet the stop has changed and is recorded and logged; a repeated call for
    // the same row ends here without scrolling again.
    if (heldBy == ringedStop_ && ring == focusRing_->target()) return;
    ringedStop_ = heldBy;
    // Scrolls first, so the ring is laid around the view where it comes to rest.
    if (ring) scrollIntoView(*ring);
    focusRing_->surround(ring);
    if (held) LUM_LOG_INFO("the keyboard is at %s", held->name);
}

}  // namespace lumoro
