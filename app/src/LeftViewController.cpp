#include "app/LeftViewController.h"

#include "app/LeftView.h"
#include "app/PaneArtwork.h"
#include "app/PaneListViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/ui/Window.h"

namespace lumoro {

namespace {

struct TabSpec {
    const char* titleKey;
    const char* image;
};
constexpr TabSpec kTabs[] = {{"Tab.Contacts", "TabIconContacts"},
                             {"Tab.Whatsup", "TabIconMessages"},
                             {"Tab.History", "TabIconHistory"},
                             {"Tab.Settings", "TabIconSettings"}};

OVTabItem tabItem(const TabSpec& spec) {
    OVTabItem item(LocalizedStringTable::lookup(spec.titleKey), paneImage(spec.image),
                   paneImage(std::string(spec.image) + "_Highlighted"));
    item.textColor = plat::Color::rgb255(136, 136, 136);
    item.selectedTextColor = plat::Color::rgb255(80, 133, 189);
    return item;
}

}  // namespace

LeftViewController::LeftViewController(plat::Rect frame, PaneScreenSource& screens)
    : OVViewController(frame), screens_(screens) {}

LeftViewController::~LeftViewController() = default;

void LeftViewController::loadView() {
    OVViewController::loadView();
    auto view = OVView::make<LeftView>(OVViewController::view()->bounds());
    setView(view);
    const double width = view->bounds().width(), height = view->bounds().height();

    tabController_ = OVView::make<OVTabViewController>(plat::Rect(0, 0, width - 2, kStripHeight));
    tabController_->setTopBorderColor(plat::Color::rgb255(228, 228, 228));
    tabController_->setAutoresizesSubviews(true);
    tabController_->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    tabController_->setDelegate(this);
    for (const TabSpec& spec : kTabs) tabController_->addTab(tabItem(spec));
    tabController_->setBackgroundColor(plat::Color::rgb255(250, 250, 250));
    view->addSubview(tabController_);

    view->setAutoresizesSubviews(true);
    view->setAutoresizingMask(plat::Autoresizing::HeightSizable);

    tabViewController_ = OVViewController::make<OVSimpleTabViewController>(
        plat::Rect(0, kStripHeight, width, height - kStripHeight));
    view->addSubview(tabViewController_->view());

    const plat::Rect screenFrame{0, 0, width, height - kStripHeight};
    contacts_ = OVViewController::make<PaneListViewController>(screenFrame, screens_, PaneList::Contacts);
    dialogs_ = OVViewController::make<PaneListViewController>(screenFrame, screens_, PaneList::Dialogs);
    calls_ = OVViewController::make<PaneListViewController>(screenFrame, screens_, PaneList::CallHistory);
    settings_ = screens_.makeAccountSettings(screenFrame);
    for (const OVViewControllerPtr& screen : {OVViewControllerPtr(contacts_), OVViewControllerPtr(dialogs_),
                                              OVViewControllerPtr(calls_), settings_})
        tabViewController_->addController(screen);
    (void)contacts_->view();

    tabController_->setSelectedIndex(kDialogsTab);
    if (plat::Window* window = view->window()) window->makeFirstResponder(nullptr);
    updateSize();
}

bool LeftViewController::isCollapsed() { return isViewLoaded() && view()->frame().width() == kCollapsedWidth; }

void LeftViewController::updateSize() {
    if (!isViewLoaded()) return;
    const plat::Rect box = view()->bounds();
    if (isCollapsed()) {
        tabController_->setHidden(true);
        tabViewController_->view()->setFrame({0, 0, box.width(), box.height()});
    } else {
        tabController_->setHidden(false);
        tabViewController_->view()->setFrame({0, kStripHeight, box.width(), box.height() - kStripHeight});
    }
}

bool LeftViewController::canMinimisize() const {
    return tabController_ && tabController_->selectedIndex() == kDialogsTab && dialogs_ && !dialogs_->isSearchActive();
}

void LeftViewController::setUnreadCount(int count) {
    if (tabController_) tabController_->setUnreadCount(count);
}

void LeftViewController::tabItemDidChanged(const OVTabItem&, size_t index) {
    tabViewController_->showControllerByIndex(index);
}

StandartViewController* LeftViewController::visibleListScreen() const {
    if (!tabViewController_) return nullptr;
    return dynamic_cast<StandartViewController*>(tabViewController_->currentController().get());
}

bool LeftViewController::becomeFirstResponder() {
    StandartViewController* list = visibleListScreen();
    if (!list || !list->searchTextField()) return false;
    return list->searchTextField()->becomeFirstResponder();
}

void LeftViewController::searchGlobally(const std::string& text) {
    if (!tabController_ || !dialogs_) return;
    if (tabController_->selectedIndex() != kDialogsTab) tabController_->setSelectedIndex(kDialogsTab);
    (void)dialogs_->view();
    if (const auto& field = dialogs_->searchTextField(); field && field->stringValue() != text) field->setStringValue(text);
}

void LeftViewController::newMessage(std::any) { showNewConversationPopover(kNewMessage); }
void LeftViewController::newGroup(std::any) { showNewConversationPopover(kNewGroup); }
void LeftViewController::newSecretChat(std::any) { showNewConversationPopover(kNewSecretChat); }

void LeftViewController::showNewConversationPopover(int action) {
    // The pane has no compose button of its own: the popover hangs from the
    // visible list screen's, or from the pane when the settings tab is shown.
    StandartViewController* list = visibleListScreen();
    if (list && list->topButton()) return showNewConversationPopover(action, *list->topButton());
    if (isViewLoaded()) showNewConversationPopover(action, *view());
}

void LeftViewController::showNewConversationPopover(int action, plat::View& anchor) {
    showNewConversationPopover(action, {}, {}, anchor, LocalizedStringTable::lookup("Group.AddMembers"));
}

void LeftViewController::showNewConversationPopover(int action, std::vector<int32_t> filter,
                                                    NewConversationScreen::Choose choose, plat::View& anchor,
                                                    const std::string& title) {
    if (!popover_ || !popover_->isShown()) {
        const double height = action == kChooseUsers ? 400 : 500;
        std::shared_ptr<NewConversationScreen> screen = screens_.makeNewConversation({0, 0, 300, height});
        screen->setCurrentAction(action);
        screen->setFilter(std::move(filter));
        screen->setChoose(std::move(choose));
        screen->setChooseButtonTitle(title);
        popover_ = OVPopover::make(screen);
        popover_->showRelativeToView(anchor);
        return;
    }
    auto* shown = dynamic_cast<NewConversationScreen*>(popover_->viewController().get());
    if (!shown) return;
    switch (action) {
        case kNewMessage: shown->actionGoBack(); break;
        case kNewGroup: shown->actionCreateChat(); break;
        case kNewSecretChat: shown->actionCreateSecretChat(); break;
        default: break;
    }
}

}  // namespace lumoro
