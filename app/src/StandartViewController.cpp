/*
 * Builds a column with a search field and a compose button in its header, and shows either the
 * main view or the search view below. loadView makes the parts, and text typed in the field swaps
 * the two views through hideSearch. The compose button opens a popover menu whose entries start a
 * flow in the right pane or log out. The search and menu methods use what loadView made, so it has
 * to run before them.
 */
#include "app/StandartViewController.h"

#include <cmath>

#include "app/AppDelegate.h"
#include "app/ExtendView.h"
#include "app/MainViewController.h"
#include "app/PaneArtwork.h"
#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "service/control/ResponseAgentStatus.h"
#include "uikit/menus/MenuAdditions.h"

namespace lumoro {

namespace {

constexpr double kFieldX = 10;
constexpr double kFieldY = 9;
// The width the field leaves free: in a column 300 wide the field is 230, runs from 10 to 240 and
// leaves 60 for the button.
constexpr double kFieldInset = 70;
constexpr double kButtonY = 9;

}  // namespace

// One registration for "httpServerLogOut" however many columns are loaded:
// the columns share the observer, and it goes with the last of them.
class StandartViewController::ControlLogoutObserver {
public:
    static std::shared_ptr<ControlLogoutObserver> shared() {
        // Weak, so it does not keep the observer alive: once the last column lets go, lock() fails
        // and the next column registers a new one.
        static std::weak_ptr<ControlLogoutObserver> current;
        if (auto existing = current.lock()) return existing;
        auto made = std::make_shared<ControlLogoutObserver>();
        Notification::addObserver(std::static_pointer_cast<const void>(made), "httpServerLogOut",
                                  [](const NotificationEvent&) { StandartViewController::LogOut(); });
        current = made;
        return made;
    }
    ~ControlLogoutObserver() { Notification::removeObserver(this); }
};

StandartViewController::StandartViewController(plat::Rect frame, PaneScreenSource& screens)
    : OVViewController(frame), screens_(screens) {}

StandartViewController::~StandartViewController() = default;

// The button follows the field's right end plus a gap, cut down to a whole number, except in a
// collapsed column, where it stands at 15. Before the field exists the answer is 0.
double StandartViewController::composeButtonX(double width) const {
    if (width == kCollapsedWidth) return 15;
    if (!searchTextField_) return 0;
    const plat::Rect field = searchTextField_->frame();
    return std::trunc(field.minX() + field.width() + kComposeGap);
}

void StandartViewController::loadView() {
    const plat::Rect frame = frameInit();
    auto view = OVView::make<ExtendView>(frame);
    view->setController(this);
    setView(view);
    const double width = frame.width(), height = frame.height();

    auto header = OVView::make(plat::Rect(0, height - kHeaderHeight, width - 2, kHeaderHeight));
    header->setBackgroundColor(plat::Color::white(1));
    header->setAutoresizesSubviews(true);
    header->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::MinYMargin);
    view->addSubview(header);

    searchTextField_ = OVSearchTextField::make(plat::Rect(kFieldX, kFieldY, 205, 32));
    // The real width must be set before composeButtonX reads the field's frame below, or the
    // button would be placed by the 205 the field was made with.
    searchTextField_->setFrameSize({width - kFieldInset, 32});
    searchTextField_->setDelegate(this);
    searchTextField_->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    header->addSubview(searchTextField_);

    const double buttonX = composeButtonX(width);
    topButton_ = OVView::make<OVImageButton>(plat::Rect(buttonX, kButtonY, 38, 30));
    const plat::ImagePtr picture = paneImage("icon_home_bottom_menu");
    for (auto state : {OVImageButton::State::Normal, OVImageButton::State::Pressed, OVImageButton::State::Selected,
                       OVImageButton::State::SelectedHover})
        topButton_->setBackgroundImage(picture, state);
    // Without a picture the button keeps its 38 by 30 frame.
    if (picture) topButton_->setFrameSize(picture->size());
    topButton_->setAutoresizingMask(plat::Autoresizing::MinXMargin);
    topButton_->addClickHandler([this](OVImageButton&) { showComposeMenu(); });
    header->addSubview(topButton_);

    view->setAutoresizesSubviews(true);
    view->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);

    if (!menuPopover_) {
        menuPopover_ = OVMenuPopover::make(attachMenu());
        menuPopover_->setHoverView(topButton_);
    }
    // Made now but not added to the view: hideSearch(false) does that when text is first typed.
    searchViewController_ = screens_.makeSearch(view->bounds());
    searchView_ = searchViewController_->view();
    logoutObserver_ = ControlLogoutObserver::shared();
}

void StandartViewController::setMainView(std::shared_ptr<plat::View> view) {
    mainView_ = std::move(view);
    const plat::Rect box = this->view()->bounds();
    mainView_->setFrame({0, 0, box.width(), box.height() - kHeaderHeight});
    mainView_->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    this->view()->addSubview(mainView_);
}

plat::MenuPtr StandartViewController::attachMenu() {
    auto menu = plat::Menu::make();
    auto compose = [this](ComposeFlow flow) {
        // flow is captured by value because compose has returned before the click. The right pane
        // is looked up at the click too, so the menu can be built before there is one.
        return [this, flow](std::any) {
            MainViewController* main = Sorvanta::mainViewController();
            RightViewController* right = main ? main->rightViewController() : nullptr;
            if (!right) return;
            // Broadcast lists open on the screen that lists them; the others on the member picker.
            if (flow == ComposeFlow::BroadcastList) right->showComposeBroadcastList(screens_.makeComposeAction(flow));
            else right->showComposeWithAction(screens_.makeComposeAction(flow));
        };
    };
    struct Entry {
        const char* key;
        const char* image;
        MenuBlockAction action;
    };
    const Entry entries[] = {
        {"New Conference", "ComposeMenuNewConference", compose(ComposeFlow::Conference)},
        {"New Group Chat", "ComposeMenuNewGroupChat", compose(ComposeFlow::GroupChat)},
        {"ComposeMenu.Broadcast", "newConversationBroadcast", compose(ComposeFlow::BroadcastList)},
        {"Log Out", "ComposeMenuLogout", [](std::any) { LogOut(); }},
    };
    for (const Entry& entry : entries) {
        plat::MenuItemPtr item = menuItemWithTitle(LocalizedStringTable::lookup(entry.key), entry.action);
        plat::ImagePtr picture = paneImage(entry.image);
        item->setImage(picture);
        setHighlightedImage(*item, picture);
        menu->addItem(item);
    }
    return menu;
}

void StandartViewController::showComposeMenu() {
    topButton_->setSelected(true);
    if (menuPopover_->isShown()) return;
    // A weak pointer keeps the block from holding the button, and a close after the button is gone
    // does nothing.
    std::weak_ptr<OVImageButton> button = topButton_;
    menuPopover_->didCloseBlock = [button](OVMenuPopover&) {
        if (auto shown = button.lock()) shown->setSelected(false);
    };
    menuPopover_->showRelativeToRect(topButton_->bounds(), *topButton_, plat::RectEdge::MinY);
    LUM_LOG_INFO("compose menu shown");
}

// Static, since the logout observer calls it with no column at hand. The status is set first, so
// it already reads Logout while the delegate logs out.
void StandartViewController::LogOut() {
    ResponseAgentStatus::shareInstance().setMCurrentStatus("Logout");
    if (AppDelegate* delegate = AppDelegate::shared()) delegate->logoutWithForce(false);
}

void StandartViewController::searchFieldTextChange(const std::string& text) {
    // Typing one letter swaps the search view in and then searches for that letter; deleting it
    // brings the main view back, and the search screen is still given the empty text.
    hideSearch(text.empty());
    searchViewController_->searchByString(text);
}

bool StandartViewController::isSearchActive() {
    // No flag is read: the search is active exactly while its view sits in this one.
    return searchView_ && searchView_->superview() == view().get();
}

void StandartViewController::hideSearch(bool hide) {
    const plat::Rect box = view()->bounds();
    const plat::Rect below{0, 0, box.width(), box.height() - kHeaderHeight};
    searchView_->setFrame(below);
    // Both views are sized, because the detached one does not follow the column's resizing and
    // would come back at its old size.
    if (mainView_) mainView_->setFrame(below);
    if (hide) {
        searchView_->removeFromSuperview();
        if (mainView_ && mainView_->superview() != view().get()) view()->addSubview(mainView_);
        searchViewController_->viewDidDisappear(false);
    } else {
        if (mainView_) mainView_->removeFromSuperview();
        // A second letter finds the search view already in place and does not add it again.
        if (searchView_->superview() != view().get()) view()->addSubview(searchView_);
        searchViewController_->viewDidAppear(false);
    }
}

}  // namespace lumoro
