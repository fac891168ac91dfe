/*
 * Runs the final step of composing a conference: a table whose first row is a header with the name
 * field and video checkbox, followed by one row for each object in the action's result. Edits in
 * the header arrive at updateCompose, which enables the done button and writes the name and video
 * choice into that result. The button and the Return key both end in done, which passes control to
 * the action's behavior. loadView builds the views, and viewWillAppear refills them at each
 * appearance, so the action has to be set before the screen appears for titles and rows to show.
 */
#include "conference/compose/ComposeConferenceCreateViewController.h"

#include "conference/compose/SelectedUserRowView1.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/ui/Window.h"
#include "uikit/screens/OVBackButton.h"

namespace lumoro {
namespace {

constexpr double kBarItemHeight = 30;

}  // namespace

// The table holds a bare pointer to this controller but is itself shared, so it could live longer;
// clearing the delegate keeps it from calling a destroyed object. The check covers a controller
// destroyed before loadView ran.
ComposeConferenceCreateViewController::~ComposeConferenceCreateViewController() {
    if (tableView_) tableView_->setDelegate(nullptr);
}

void ComposeConferenceCreateViewController::loadView() {
    OVViewController::loadView();
    const std::shared_ptr<OVView>& root = view();
    plat::Rect bounds = root->bounds();

    tableView_ = OVTableView::make(bounds);
    auto container = tableView_->containerView();
    container->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    root->addSubview(container);
    tableView_->setDelegate(this);

    headerItem_ = std::make_shared<CreateConferenceHeaderItem>();
    headerView_ = OVView::make<CreateConferenceHeaderView>(
        plat::Rect(0, 0, bounds.size.width, CreateConferenceHeaderView::kHeight));
    // From here on the header's changes reach updateCompose. A name set while the header is still
    // being built finds no controller and is not reported.
    headerView_->setController(std::static_pointer_cast<ComposeConferenceCreateViewController>(shared_from_this()));

    centerTextField_ = OVTextField::defaultTextField();
    centerTextField_->setBezeled(false);
    centerTextField_->setAlignment(plat::TextAlignment::Center);
    auto center = OVView::make(plat::Rect(0, 0, 240, kBarItemHeight));
    // The bar stretches the centre view over the room between its side views:
    // the title follows it, so it stays centred on the bar.
    centerTextField_->setFrame(plat::Rect(0, (kBarItemHeight - 20) / 2, 240, 20));
    // The 20-high field starts at y 5 in the 30-high bar item, and the flexible margins above and
    // below keep it centred if the height changes.
    centerTextField_->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::MinYMargin |
                                          plat::Autoresizing::MaxYMargin);
    center->addSubview(centerTextField_);
    setCenterNavigationBarView(center);

    doneButton_ = OVTextButton::standartMessageNavigationButtonWithTitle(LocalizedStringTable::lookup("Compose.Create"));
    doneButton_->setDisableColor(plat::Color::rgb255(200, 200, 200));
    // The controller owns the button and the header, and they own these callbacks; a shared
    // pointer here would close a cycle and the controller would never be freed.
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    doneButton_->setTapBlock([weakSelf] {
        if (auto self = std::static_pointer_cast<ComposeConferenceCreateViewController>(weakSelf.lock())) self->done();
    });
    doneContainer_ = OVView::make(plat::Rect(0, 0, 60, kBarItemHeight));
    doneContainer_->addSubview(doneButton_);

    auto back = OVView::make<OVBackButton>(plat::Rect(0, 0, 80, kBarItemHeight),
                                           LocalizedStringTable::lookup("Compose.Back"));
    setLeftNavigationBarView(back);

    // Return takes the same route as the button, so the checks in done apply to both.
    headerView_->textView()->onReturn = [weakSelf] {
        if (auto self = std::static_pointer_cast<ComposeConferenceCreateViewController>(weakSelf.lock())) self->done();
    };
}

// Accepts null, which simply leaves the screen without an action. Because of shared_from_this, it
// must be called on a controller already held by a shared pointer, so not from a constructor.
void ComposeConferenceCreateViewController::setAction(const std::shared_ptr<ComposeAction>& action) {
    action_ = action;
    if (action_)
        action_->behavior().setDelegate(
            std::static_pointer_cast<ComposeConferenceCreateViewController>(shared_from_this()));
}

// The disabled button doubles as the rule for the Return key: with an empty name, Return does
// nothing. The other checks cover a call before the view is loaded or without an action.
void ComposeConferenceCreateViewController::done() {
    if (!action_ || !doneButton_ || doneButton_->disable()) return;
    action_->behavior().composeDidDone();
}

// Called by the header after each name edit and each click on the checkbox. Without an action the
// button still follows the text, but nothing is stored.
void ComposeConferenceCreateViewController::updateCompose() {
    if (!headerView_) return;
    const std::string typed = headerView_->textView()->stringValue();
    if (doneButton_) doneButton_->setDisable(typed.empty());
    LUM_LOG_INFO("conference name typed: %zu characters", typed.size());
    if (!action_) return;
    // The header copies the field's text into its chat before it calls here, so this title is the
    // text just typed.
    action_->result().singleObject = headerView_->chat()->title;
    action_->result().isVideoConf = headerView_->hasVideo();
}

void ComposeConferenceCreateViewController::viewWillAppear(bool) {
    view();  // loads the screen on its first appearance
    if (!action_) return;
    action_->setCurrentViewController(shared_from_this());
    ComposeActionBehavior& behavior = action_->behavior();

    centerTextField_->setAttributedStringValue(behavior.centerTitle());
    doneButton_->setStringValue(behavior.doneTitle());
    // The fitted size drives the container: a button 48 wide and 20 high is placed at y 5 in a
    // container 48 wide and 30 high. The title has to be set before the fit, and the container
    // sized before it goes to the bar.
    doneButton_->sizeToFit();
    plat::Size size = doneButton_->frame().size;
    doneButton_->setFrameOrigin({0, (kBarItemHeight - size.height) / 2});
    doneContainer_->setFrameSize({size.width, kBarItemHeight});
    setRightNavigationBarView(doneContainer_);

    // The rows get copies, so the table's items are separate from the objects kept in the result.
    // Null entries are dropped, so the row count can be lower than the size of multiObjects.
    std::vector<OVRowItemPtr> members;
    for (const auto& item : action_->result().multiObjects)
        if (item) members.push_back(item->copy());

    // The screen can appear more than once; without emptying the table first, a second appearance
    // would add the header and members again. The name is cleared and the button disabled
    // together, while the video choice is left as it was.
    tableView_->removeAllItems(false);
    doneButton_->setDisable(true);
    headerView_->textView()->setStringValue(std::string());
    tableView_->insert(headerItem_, 0, false);
    // Members start at index 1 because rowHeight and viewForRow take row 0 to be the header:
    // member 0 is row 1, member 1 is row 2.
    tableView_->insert(members, 1, false);
    tableView_->reloadData();
    LUM_LOG_INFO("the conference creation screen shows %zu members", members.size());
}

void ComposeConferenceCreateViewController::viewDidAppear(bool animated) {
    OVViewController::viewDidAppear(animated);
    // The keyboard focus belongs to a window, so it is set once the view has appeared and is
    // skipped if there is no window.
    if (plat::Window* window = view()->window(); window && headerView_) {
        window->makeFirstResponder(headerView_->textView().get());
        LUM_LOG_INFO("the conference name input has the keyboard");
    }
}

// Reports a cancel for every disappearance, with no check whether done ran before, so the behavior
// has to expect composeDidCancel after composeDidDone as well.
void ComposeConferenceCreateViewController::viewDidDisappear(bool) {
    if (action_) action_->behavior().composeDidCancel();
}

double ComposeConferenceCreateViewController::rowHeight(uint64_t row, const OVRowItemPtr&) {
    return row == 0 ? CreateConferenceHeaderView::kHeight : SelectedUserRowView1::kHeight;
}

std::shared_ptr<OVRowView> ComposeConferenceCreateViewController::viewForRow(uint64_t row, const OVRowItemPtr&) {
    // The header is one lasting view rather than a cached row, so its typed text and checkbox
    // state survive a table reload.
    if (row == 0) return headerView_;
    return tableView_->cacheViewForClass<SelectedUserRowView1>(
        SelectedUserRowView1::kIdentifier, plat::Size{view()->bounds().size.width, SelectedUserRowView1::kHeight});
}

}  // namespace lumoro
