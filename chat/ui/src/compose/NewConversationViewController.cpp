/*
 * Runs the new-conversation popover, one screen that changes between a start menu, group chat,
 * broadcast, secret chat, member choice and adding a contact. The modes share one search field and
 * one user table; switchTo makes the panels a mode needs and records it in currentAction_, and
 * startAnimation then puts everything in place. Changes in the table come back through
 * selectionChanged, which refreshes the buttons and the heading's counter for a group or
 * broadcast. The chosen users are read from the table at the end: a group goes through
 * ComposeActionGroupBehavior, a broadcast through openNewBroadcastList, a member choice to
 * choose_.
 */
#include "chat/ui/compose/NewConversationViewController.h"

#include <cmath>

#include "chat/ui/compose/BroadcastCreation.h"
#include "chat/ui/compose/ComposeActionGroupBehavior.h"
#include "chat/ui/compose/ComposeUserIds.h"
#include "chat/ui/compose/NewConversationNameField.h"
#include "conference/compose/ComposeCounterTitle.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "foundation/UnsetLinks.h"
#include "uikit/menus/OVPopover.h"

namespace lumoro {
namespace {

const plat::Color kBlue = plat::Color::rgb255(0x1D, 0x80, 0xCC);
const plat::Color kBlueHover = plat::Color::rgb255(0x46, 0x7F, 0xB0);
const plat::Color kBluePressed = plat::Color::rgb255(0x2E, 0x61, 0x8C);
const plat::Color kGreen = plat::Color::rgb255(0x40, 0xB1, 0x58);
const plat::Color kGreenHover = plat::Color::rgb255(0x45, 0x8B, 0x80);
const plat::Color kGreenPressed = plat::Color::rgb255(0x45, 0x8B, 0x99);
const plat::Color kOffGrey = plat::Color::rgb255(0xAE, 0xAE, 0xAE);
const plat::Color kPanelButtonBlue = plat::Color::rgb255(0x57, 0xA4, 0xE1);
const plat::Color kPanelButtonOff = plat::Color::rgb255(0xCC, 0xCC, 0xCC);
const plat::Color kPanelBackground = plat::Color::rgb255(0xFA, 0xFA, 0xFA);
const plat::Color kHeadingColour = plat::Color::rgb255(0x33, 0x33, 0x33);
constexpr double kSearchHeight = 30;
constexpr int kNormal = 0, kHover = 1, kPressed = 2, kPressedHover = 3, kDisabled = 4;

// A kit button runs its action only with a target; the screen is reached weakly.
void onClick(OVButton& button, std::function<void()> clicked) {
    // The token stands for no object; being static, it stays alive as long as the buttons need a
    // target.
    static const auto token = std::make_shared<int>(0);
    button.setTarget(token, std::move(clicked));
}

void colourButton(OVButton& button, plat::Color normal, plat::Color hover, plat::Color pressed) {
    button.setTextColor(normal, kNormal);
    button.setTextColor(hover, kHover);
    button.setTextColor(pressed, kPressed);
    button.setTextColor(pressed, kPressedHover);
}

// A panel that draws a one-point line along its top edge.
std::shared_ptr<OVView> panelWithTopLine(plat::Rect frame, plat::Color line) {
    auto panel = OVView::make(frame);
    panel->setBackgroundColor(kPanelBackground);
    // The panel owns this block, so it is captured weakly; a strong pointer would make the panel
    // keep itself alive.
    std::weak_ptr<OVView> weak = panel;
    panel->setDrawBlock([weak, line] {
        auto self = weak.lock();
        plat::GraphicsContext* context = plat::GraphicsContext::current();
        if (!self || !context) return;
        const plat::Size size = self->bounds().size;
        context->fillRect(plat::Rect(0, size.height - 1, size.width, 1), line);
    });
    return panel;
}

// One entry of the start menu. top is measured down from the panel's upper edge, offset shifts the
// label, green picks the green set of colours instead of the blue one, and separator asks for a
// line along the bottom.
struct MenuRow {
    const char* label;
    const char* icon;
    double height, top, fontSize;
    plat::Size offset;
    bool green, separator;
};

}  // namespace

NewConversationViewController::~NewConversationViewController() {
    // The search field was given a plain pointer to this screen, so it must be cleared before the
    // screen is gone.
    if (searchTextField_) searchTextField_->setDelegate(nullptr);
    if (tableView_) tableView_->setSelectDelegate(nullptr);
}

// The first panels are made before the search field and the table, and both are then added on top
// of them. The mode may already have been set by setCurrentAction, so this lays out whichever one
// currentAction_ names.
void NewConversationViewController::loadView() {
    OVViewController::loadView();
    const std::shared_ptr<OVView>& root = view();
    const plat::Rect frame = root->frame();
    const double W = frame.width(), H = frame.height();
    normalSize_ = frame.size;
    addContactSize_ = {W, kAddContactHeight};
    // Heights of the top panels by mode. They also give the first position of the search field and
    // the list, which startAnimation sets again at the end of loadView.
    actionsOffset_ = {{kMenu, 194}, {kGroupChat, 160}, {kSecretChat, 160}, {kChooseUsers, 40}, {kAddContact, 240}, {kBroadcast, 160}};
    root->setBackgroundColor(plat::Color::white(1));

    makePanelsFor(currentAction_);
    currentTopView_ = topPanelFor(currentAction_);
    if (currentAction_ == kGroupChat) currentBottomView_ = bottomViewForGroupChat_;
    updateTopTitle();

    const double offset = actionsOffset_[currentAction_];
    searchTextField_ = OVSearchTextField::make(plat::Rect(14, H - offset + 6, W - 30, kSearchHeight));
    searchTextField_->setDelegate(this);
    searchTextField_->setAutoresizingMask(plat::Autoresizing::MinYMargin);
    root->addSubview(searchTextField_);

    tableView_ = OVTableView::makeAs<SelectUsersTableView>(plat::Rect(0, 0, W, H - offset));
    // The popover's own search field above the list is the one the user types in.
    tableView_->setShowsSearchRow(false);
    if (links_.directory) tableView_->setDirectorySource(links_.directory);
    if (links_.ownId) tableView_->setOwnIdSource(links_.ownId);
    auto directory = links_.directory ? links_.directory() : nullptr;
    // The installed holder is the second source, used when the link is unset or returns nothing.
    // If both fail, composeExceptionsFor gets null and excludes nobody.
    if (!directory)
        if (DirectoryHolder* holder = DirectoryHolder::installed()) directory = holder->companyDirectory();
    tableView_->setExceptions(composeExceptionsFor(filter_, directory));
    // The sources and exceptions are in place before ready() is called, so the list can leave out
    // the filtered users from the start.
    tableView_->ready();
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    // Both this callback and the delegate set below can end in selectionChanged. It may therefore
    // run more than once for a change, and it reads the whole state from the table instead of
    // keeping a count.
    tableView_->setMultipleCallback([weakSelf](const std::vector<std::shared_ptr<lumDirectoryUser>>&) {
        if (auto self = std::static_pointer_cast<NewConversationViewController>(weakSelf.lock())) self->selectionChanged();
    });
    // The screen lives as long as its popover; the table must not keep it alive.
    tableView_->setSelectDelegate(std::make_shared<WeakSelectTableDelegate<NewConversationViewController>>(
        std::static_pointer_cast<NewConversationViewController>(shared_from_this())));
    auto container = tableView_->containerView();
    container->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    root->addSubview(container);

    setCurrentAction(currentAction_);
    prevTopView_ = defaultTopView_;
    if (currentAction_ == kGroupChat) tableView_->setSelectLimit(kGroupLimit);
    startAnimation(kMenu);
}

// Each mode's panels are made when the mode is first entered: most
// popovers show one or two of the modes.
void NewConversationViewController::makePanelsFor(int action) {
    // Each panel is tested for null first, so entering a mode again reuses its panel with what was
    // typed or set there.
    switch (action) {
        case kMenu:
            if (!defaultTopView_) addPanel(defaultTopView_ = topViewForDefault(actionsOffset_[kMenu]), false);
            break;
        case kGroupChat:
        case kBroadcast:
            // Group chat and broadcast share this top panel, and its heading is kept in
            // textField_. It is made with the group height of 160, which is the broadcast height
            // too.
            if (!createChatTopView_)
                addPanel(createChatTopView_ = titledTopView(actionsOffset_[kGroupChat], "NewConversation.CreatingGroupChat", &textField_),
                         true);
            if (action == kGroupChat && !bottomViewForGroupChat_) addPanel(bottomViewForGroupChat_ = createBottomViewForGroupChat(), false);
            if (action == kBroadcast && !broadcastBottomView_) addPanel(broadcastBottomView_ = createBottomViewForBroadcast(), false);
            break;
        case kSecretChat:
            if (!createSecretChatTopView_)
                addPanel(createSecretChatTopView_ = titledTopView(actionsOffset_[kSecretChat], "NewConversation.CreatingSecretChat", nullptr),
                         true);
            break;
        case kChooseUsers:
            if (!addMembersBottomView_) addPanel(addMembersBottomView_ = createBottomViewForAddMembers(), false);
            break;
        case kAddContact:
            if (!addContactContainerView_) addPanel(addContactContainerView_ = createAddContactView(actionsOffset_[kAddContact]), true);
            break;
        default: break;
    }
}

// The panels lie under the search field and the picker.
void NewConversationViewController::addPanel(const std::shared_ptr<OVView>& panel, bool hidden) {
    panel->setHidden(hidden);
    // During loadView the first panels come before the search field and are simply stacked in
    // order. Later ones go below it, and so below the table as well, which was added after the
    // search field.
    if (searchTextField_) view()->addSubview(panel, plat::WindowOrder::Below, searchTextField_.get());
    else view()->addSubview(panel);
}

// Null is a normal result for kChooseUsers, which has no top panel, so callers must test for it.
// It is also what a mode gives before makePanelsFor has made its panel.
std::shared_ptr<OVView> NewConversationViewController::topPanelFor(int action) const {
    switch (action) {
        case kGroupChat:
        case kBroadcast: return createChatTopView_;
        case kSecretChat: return createSecretChatTopView_;
        case kChooseUsers: return nullptr;
        case kAddContact: return addContactContainerView_;
        default: return defaultTopView_;
    }
}

std::shared_ptr<OVView> NewConversationViewController::topViewForDefault(double height) {
    const plat::Rect frame = view()->frame();
    auto panel = OVView::make(plat::Rect(0, frame.height() - height, frame.width(), height));
    panel->setBackgroundColor(plat::Color::white(1));
    panel->setAutoresizingMask(plat::Autoresizing::MinYMargin | plat::Autoresizing::WidthSizable);
    // The last row ends 123 + 35 = 158 points below the top. In menu mode the search field's upper
    // edge is there too, at 194 - 6 - 30 = 158, so a longer menu needs the kMenu offset and the
    // 190 in startAnimation changed with it.
    const MenuRow rows[] = {
        {"NewConversation.CreateGroupChat", "group", 40, -1, 14, {0, 3}, false, true},
        {"NewConversation.CreateBroadcast", "newConversationBroadcast", 35, 45, 15, {0, 3}, false, true},
        {"NewConversation.CreateSecretChat", "secret", 41, 80, 14, {0, 2}, true, true},
        {"NewConversation.AddContact", "addContact", 35, 123, 15, {0, 2}, false, false},
    };
    // Matched to rows by index, so the two arrays must keep the same order and length.
    const std::function<void(NewConversationViewController&)> actions[] = {
        &NewConversationViewController::actionCreateChat, &NewConversationViewController::actionCreateBroadcast,
        &NewConversationViewController::actionCreateSecretChat, &NewConversationViewController::actionAddContact};
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    for (size_t i = 0; i < std::size(rows); ++i) {
        const MenuRow& row = rows[i];
        // y grows upwards while top counts down from the upper edge: the broadcast row, with top
        // 45 and height 35, gets y = 194 - 45 - 35 = 114.
        auto button = OVView::make<OVButton>(plat::Rect(0, height - row.top - row.height, frame.width(), row.height));
        button->setText(LocalizedStringTable::lookup(row.label));
        button->setTextFont(plat::Font::named("HelveticaNeue", row.fontSize));
        button->setTextOffset(row.offset);
        if (row.green) colourButton(*button, kGreen, kGreenHover, kGreenPressed);
        else colourButton(*button, kBlue, kBlueHover, kBluePressed);
        button->setAutoresizingMask(plat::Autoresizing::WidthSizable);
        onClick(*button, [weakSelf, action = actions[i]] {
            if (auto self = std::static_pointer_cast<NewConversationViewController>(weakSelf.lock())) action(*self);
        });
        // The row draws its icon, just left of the centred label and centred
        // on it, and its separator itself: no widgets of their own.
        std::weak_ptr<OVButton> weakRow = button;
        // row is copied in, since the array ends with this function. The label's size is measured
        // now, so the icon's place is right only while the label stays the same. With a width of
        // 300, a label 120 wide and an icon 20 wide, the icon starts at 150 - 60 - 20 - 6 = 64 and
        // ends 6 points before the label.
        button->setDrawBlock([weakRow, icon = imageNamed(row.icon), text = button->sizeOfText(), row] {
            auto self = weakRow.lock();
            plat::GraphicsContext* context = plat::GraphicsContext::current();
            if (!self || !context) return;
            const double width = self->bounds().width();
            if (icon) {
                const plat::Size side = icon->size();
                context->drawImage(*icon, plat::Rect(std::round(width / 2 - text.width / 2 - side.width - 6),
                                                     std::round((row.height - side.height) / 2 + row.offset.height / 2),
                                                     side.width, side.height));
            }
            if (row.separator) context->fillRect(plat::Rect(15, 0, width - 30, 1), plat::Color::rgb255(0xF4, 0xF4, 0xF4));
        });
        panel->addSubview(button);
        menuRows_.push_back(button);
    }
    return panel;
}

// Makes a panel of the given height at the top of the view, with a back button and a centred
// heading. If heading is not null it receives the field, for a caller that changes the text later.
std::shared_ptr<OVView> NewConversationViewController::titledTopView(double height, const std::string& headingKey,
                                                                     std::shared_ptr<OVTextField>* heading) {
    const plat::Rect frame = view()->frame();
    auto panel = OVView::make(plat::Rect(0, frame.height() - height, frame.width(), height));
    panel->setBackgroundColor(plat::Color::white(1));
    panel->setAutoresizingMask(plat::Autoresizing::MaxYMargin | plat::Autoresizing::WidthSizable);
    auto back = backButton();
    const double backHeight = back->frame().height();
    back->setFrameOrigin({15, height - 15 - backHeight});
    auto title = OVTextField::defaultTextField();
    title->setBezeled(false);
    title->setFont(plat::Font::named("HelveticaNeue", 14));
    title->setTextColor(kHeadingColour);
    title->setAlignment(plat::TextAlignment::Center);
    title->setFrame(plat::Rect(0, height - 15 - backHeight, frame.width(), 20));
    title->setStringValue(LocalizedStringTable::lookup(headingKey));
    // The title spans the full width, so the back button is added after it and lies on top, where
    // clicks can reach it.
    panel->addSubview(title);
    panel->addSubview(back);
    if (heading) *heading = title;
    return panel;
}

std::shared_ptr<OVView> NewConversationViewController::createAddContactView(double height) {
    const double W = view()->frame().width();
    auto panel = titledTopView(height, "NewConversation.AddContact", nullptr);
    // This mode sizes the popover to kAddContactHeight, so the panel is moved to hang from that
    // height instead of the normal one.
    panel->setFrame(plat::Rect(0, kAddContactHeight - height, W, height));
    addContactView_ = OVView::make<AddContactView>(plat::Rect(0, 0, W, height - 40));
    if (links_.importContact) addContactView_->setImporter(links_.importContact);
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    addContactView_->setFinished([weakSelf] {
        if (auto self = std::static_pointer_cast<NewConversationViewController>(weakSelf.lock())) self->closePopover();
    });
    panel->addSubview(addContactView_);
    return panel;
}

std::shared_ptr<OVButton> NewConversationViewController::backButton() {
    auto button = OVView::make<OVButton>(plat::Rect(0, 0, 80, 20));
    button->setText(LocalizedStringTable::lookup("Profile.Back"));
    button->setTextFont(plat::Font::named("HelveticaNeue", 14));
    colourButton(*button, kBlue, kBlueHover, kBluePressed);
    const plat::Size text = button->sizeOfText();
    button->setFrameSize({text.width + 24, text.height});
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    onClick(*button, [weakSelf] {
        if (auto self = std::static_pointer_cast<NewConversationViewController>(weakSelf.lock())) self->actionGoBack();
    });
    return button;
}

std::shared_ptr<OVButton> NewConversationViewController::panelButton(plat::Rect frame, const std::string& title,
                                                                     std::function<void()> clicked) {
    auto button = OVView::make<OVButton>(frame);
    button->setText(title);
    button->setTextFont(plat::Font::named("HelveticaNeue", 13));
    colourButton(*button, kPanelButtonBlue, kPanelButtonBlue, kPanelButtonBlue);
    button->setTextColor(kPanelButtonOff, kDisabled);
    button->setAcceptCursor(true);
    button->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    onClick(*button, std::move(clicked));
    return button;
}

std::shared_ptr<OVView> NewConversationViewController::createBottomViewForGroupChat() {
    const double W = view()->frame().width();
    // Made 60 points below the view's bottom edge, just out of sight; startAnimation raises it to
    // 0 when its mode is shown.
    auto panel = panelWithTopLine(plat::Rect(0, -60, W, 60), plat::Color::rgb255(0xE4, 0xE4, 0xE4));
    panel->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    // Shared by the callbacks below, it turns the weak pointer into the screen or null, so a
    // callback that comes after the screen is gone does nothing.
    auto self = [weakSelf] { return std::static_pointer_cast<NewConversationViewController>(weakSelf.lock()); };

    nameField_ = std::make_shared<NewConversationNameField>(plat::Rect(15, 15, W - 100, 30));
    nameField_->setEditable(true);
    nameField_->setSelectable(true);
    nameField_->setBezeled(false);
    nameField_->setFont(plat::Font::named("HelveticaNeue", 13));
    nameField_->setPlaceholderAttributedString(
        plat::AttributedString(LocalizedStringTable::lookup("NewConversation.GroupNamePlaceholder")));
    nameField_->onChange = [self] {
        if (auto screen = self()) screen->nameChanged();
    };
    // Return reaches createGroupChat without passing the button, so that method has to check the
    // conditions itself.
    nameField_->onReturn = [self] {
        if (auto screen = self()) screen->createGroupChat();
    };
    panel->addSubview(nameField_);

    createButton_ = OVView::make<OVButton>(plat::Rect(0, 24, 60, 20));
    createButton_->setText(LocalizedStringTable::lookup("NewConversation.CreateGroup"));
    createButton_->setTextFont(plat::Font::named("HelveticaNeue-Medium", 12));
    const plat::Size text = createButton_->sizeOfText();
    // The width comes from the translated label, and the right edge stays 25 points from the
    // panel's edge: with W = 300 and a label 40 wide, x is 235.
    createButton_->setFrame(plat::Rect(W - 25 - text.width, 24, text.width, text.height));
    createButton_->setAutoresizingMask(plat::Autoresizing::MinXMargin);
    onClick(*createButton_, [self] {
        if (auto screen = self()) screen->createGroupChat();
    });
    panel->addSubview(createButton_);
    return panel;
}

std::shared_ptr<OVView> NewConversationViewController::createBottomViewForBroadcast() {
    const double W = view()->frame().width();
    auto panel = panelWithTopLine(plat::Rect(0, -40, W, 40), plat::Color::rgb255(0xF1, 0xF1, 0xF1));
    panel->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    createBroadcastButton_ = panelButton(plat::Rect(0, 2, W, 40), LocalizedStringTable::lookup("Broadcast.Create"), [weakSelf] {
        if (auto screen = std::static_pointer_cast<NewConversationViewController>(weakSelf.lock())) screen->createBroadcast();
    });
    panel->addSubview(createBroadcastButton_);
    return panel;
}

std::shared_ptr<OVView> NewConversationViewController::createBottomViewForAddMembers() {
    const double W = view()->frame().width();
    auto panel = OVView::make(plat::Rect(0, 0, W, 40));
    panel->setBackgroundColor(kPanelBackground);
    panel->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    addMembersButton_ = panelButton(plat::Rect(0, 2, W, 40), chooseMembersTitle_, [weakSelf] {
        if (auto screen = std::static_pointer_cast<NewConversationViewController>(weakSelf.lock())) screen->chooseMembers();
    });
    panel->addSubview(addMembersButton_);
    return panel;
}

// Before loadView there is no table and only the mode is noted; loadView then makes its panels.
// Once the table exists, kChooseUsers gets its panel here, so that mode can also be set without
// switchTo.
void NewConversationViewController::setCurrentAction(int action) {
    currentAction_ = action;
    if (tableView_ && action == kChooseUsers) makePanelsFor(action);
    if (addMembersBottomView_) addMembersBottomView_->setHidden(action != kChooseUsers);
}

void NewConversationViewController::setChooseButtonTitle(const std::string& title) {
    // Kept as well as shown, because the button may not be made yet; createBottomViewForAddMembers
    // then starts with this title.
    chooseMembersTitle_ = title;
    if (addMembersButton_) {
        addMembersButton_->setText(title);
        addMembersButton_->setNeedsDisplay(true);
    }
}

// The order matters. makePanelsFor must run first, because topPanelFor and textField_ depend on
// what it makes, and prevTopView_ must be saved before currentTopView_ is replaced, or
// startAnimation could not hide the old panel.
void NewConversationViewController::switchTo(int action) {
    (void)view();
    makePanelsFor(action);
    updateTopTitle();
    prevTopView_ = currentTopView_;
    const int previous = currentAction_;
    currentTopView_ = topPanelFor(action);
    setCurrentAction(action);
    if (action == kGroupChat) {
        tableView_->setSelectLimit(kGroupLimit);
        textField_->setStringValue(LocalizedStringTable::lookup("NewConversation.CreatingGroupChat"));
        currentBottomView_ = bottomViewForGroupChat_;
        checkCreateButton();
    } else if (action == kBroadcast) {
        tableView_->setSelectLimit(kBroadcastLimit);
        checkCreateBroadcastButton();
        textField_->setStringValue(LocalizedStringTable::lookup("NewConversation.CreatingBroadcast"));
        currentBottomView_ = broadcastBottomView_;
    }
    startAnimation(previous);
}

// currentBottomView_ stays set after going back; startAnimation lowers it because the menu is not
// one of its slid-in modes.
void NewConversationViewController::actionGoBack() { switchTo(kMenu); }
void NewConversationViewController::actionCreateChat() { switchTo(kGroupChat); }
void NewConversationViewController::actionCreateSecretChat() { switchTo(kSecretChat); }
void NewConversationViewController::actionAddContact() { switchTo(kAddContact); }
void NewConversationViewController::actionCreateBroadcast() { switchTo(kBroadcast); }

// The mode's panels and sizes are put in place at once: the platform has no
// animation context, so the 0.2 second cross-fade is a plain switch.
void NewConversationViewController::startAnimation(int previousAction) {
    const int mode = currentAction_;
    const double W = normalSize_.width, H = normalSize_.height;
    // Group chat and broadcast have the same top panel, so it must not be hidden when it is also
    // the current one.
    if (prevTopView_ && prevTopView_ != currentTopView_) {
        prevTopView_->setAlphaValue(0);
        prevTopView_->setHidden(true);
    }
    if (currentBottomView_) currentBottomView_->setHidden(mode == kAddContact);
    if (currentTopView_) {
        currentTopView_->setHidden(false);
        currentTopView_->setAlphaValue(1);
    }
    tableView_->containerView()->setHidden(mode == kAddContact);
    searchTextField_->setHidden(mode == kAddContact);
    if (mode == kAddContact && addContactView_) addContactView_->becomeFirstResponder();
    else if (currentTopView_) currentTopView_->becomeFirstResponder();
    if (auto popover = shownPopover()) popover->setContentSize(mode == kAddContact ? addContactSize_ : normalSize_);
    const bool slidIn = mode == kGroupChat || mode == kChooseUsers || mode == kBroadcast;
    // Of these two, only the current panel comes up to 0, and only in the slid-in modes. Otherwise
    // a panel goes down by its own height, the group one to -60 and the broadcast one to -40.
    for (const auto& bottom : {bottomViewForGroupChat_, broadcastBottomView_}) {
        if (!bottom) continue;
        const double height = bottom->frame().height();
        bottom->setFrameOrigin({0, bottom == currentBottomView_ && slidIn ? 0 : -height});
    }
    // The panels are laid out for the normal height; mode 4 shows only its own.
    const double topHeight = currentTopView_ && mode != kChooseUsers ? currentTopView_->frame().height() : 0;
    // For a 160-point panel this is H - 77, inside the panel's lower part, so the field's upper
    // edge lies 47 points below the top. In the menu it is H - 188, and the upper edge meets the
    // last menu row.
    double searchBottom = H - topHeight + 83;
    if (mode == kMenu) searchBottom = H - actionsOffset_[kMenu] + 6;
    if (mode == kChooseUsers) searchBottom = H - topHeight - 40;
    searchTextField_->setFrameOrigin({searchTextField_->frame().origin.x, searchBottom});
    // The inset leaves room for what stands above the list: in group mode the search field's lower
    // edge is at H - 77 and the list begins at H - 80. With the 60-point bottom panel the list is
    // then H - 140 high.
    const double topInset = mode == kMenu ? 190 : mode == kChooseUsers ? 40 : 80;
    const double bottomHeight =
        (mode == kMenu || mode == kSecretChat || !currentBottomView_) ? 0 : currentBottomView_->frame().height();
    tableView_->containerView()->setFrame(plat::Rect(0, bottomHeight, W, H - topInset - bottomHeight));
    (void)previousAction;
    LUM_LOG_INFO("the new-conversation popover shows mode %d", mode);
}

void NewConversationViewController::updateTopTitle() {
    // The heading exists only once a group or broadcast panel was made.
    if (!textField_) return;
    const bool broadcast = currentAction_ == kBroadcast;
    const size_t chosen = tableView_ ? tableView_->selectedItems().size() : 0;
    const size_t limit = tableView_ ? tableView_->selectLimit() : 0;
    textField_->setAttributedStringValue(composeCounterTitle(
        broadcast ? "NewConversation.CreatingBroadcast" : "NewConversation.CreatingGroupChat", true, chosen, limit));
}

// createButton_ goes on only with someone chosen, a non-blank name and no request running, so this
// has to be called after a change to any of the three.
void NewConversationViewController::checkCreateButton() {
    const bool someone = tableView_ && !tableView_->selectedItems().empty();
    if (addMembersButton_) addMembersButton_->setDisabled(!someone);
    if (!createButton_) return;
    const bool on = someone && !chatTitle_.empty() && !working_;
    // The off state overwrites the normal colour with grey, so the blue set is put back here when
    // the button comes on.
    if (on) colourButton(*createButton_, kBlue, kBlueHover, kBluePressed);
    else createButton_->setTextColor(kOffGrey, kNormal);
    createButton_->setDisabled(!on);
    createButton_->setNeedsDisplay(true);
}

void NewConversationViewController::checkCreateBroadcastButton() {
    const bool someone = tableView_ && !tableView_->selectedItems().empty();
    if (createBroadcastButton_) createBroadcastButton_->setDisabled(!someone);
}

void NewConversationViewController::selectionChanged() {
    LUM_LOG_INFO("the new-conversation popover has %zu chosen", tableView_ ? tableView_->selectedItems().size() : 0);
    if (currentAction_ == kGroupChat) {
        checkCreateButton();
        updateTopTitle();
    } else if (currentAction_ == kBroadcast) {
        checkCreateBroadcastButton();
        updateTopTitle();
    }
}

// Trims blanks at both ends for chatTitle_ and leaves the field as typed: with two blanks before
// Team and one after it, the first letter is at 2 and the last at 5, so 4 characters are kept. A
// name of blanks only becomes empty, which holds the create button back.
void NewConversationViewController::nameChanged() {
    const std::string typed = nameField_ ? nameField_->stringValue() : std::string();
    const size_t first = typed.find_first_not_of(" \t\r\n");
    const size_t last = typed.find_last_not_of(" \t\r\n");
    chatTitle_ = first == std::string::npos ? std::string() : typed.substr(first, last - first + 1);
    checkCreateButton();
}

void NewConversationViewController::searchFieldTextChange(const std::string& text) {
    if (!tableView_) return;
    tableView_->search(text);
    LUM_LOG_INFO("the new-conversation search lists %zu users", tableView_->count());
}

void NewConversationViewController::viewDidAppear(bool animated) {
    OVViewController::viewDidAppear(animated);
    // The search field is hidden in kAddContact, so it is not given the focus there.
    if (currentAction_ == kAddContact || !searchTextField_) return;
    plat::Window* window = searchTextField_->window();
    if (!window) return;
    // The user's own request, as a click on the field is: it takes the focus at once.
    const auto& field = searchTextField_->textField();
    field->setIsInitialize(true);
    if (window->makeFirstResponder(field.get())) LUM_LOG_INFO("the new-conversation search has the keyboard");
}

void NewConversationViewController::searchFieldDidEnter() {
    if (!tableView_) return;
    // Opens the first row that carries a directory user; rows of other kinds, or without one, are
    // passed over.
    for (const auto& row : tableView_->list())
        if (auto item = std::dynamic_pointer_cast<picker::SelectUserItem>(row); item && item->lumUser)
            return openConversationWith(item);
    LUM_LOG_INFO("the new-conversation search lists nobody to open");
}

void NewConversationViewController::selectTableDidChangedItem(const std::shared_ptr<picker::SelectUserItem>& item) {
    // In the menu a newly selected row opens its conversation at once, with no button in between;
    // deselecting one goes on to selectionChanged.
    if (currentAction_ == kMenu && item && item->isSelected) return openConversationWith(item);
    selectionChanged();
}

void NewConversationViewController::openConversationWith(const std::shared_ptr<picker::SelectUserItem>& item) {
    // Without a directory user nothing happens and the popover stays. With one it closes even if
    // the link is unset, which is then logged. The item itself must not be null; both callers
    // check that.
    if (!item->lumUser) return;
    LUM_LOG_INFO("the new-conversation popover opens the conversation with %s", item->lumUser->lumUserId().c_str());
    if (links_.openUserConversation) links_.openUserConversation(item->lumUser);
    else logUnsetLink("ComposeLinks.openUserConversation", "opening a conversation");
    closePopover();
}

std::vector<std::shared_ptr<const DirectoryUserRecord>> NewConversationViewController::chosenUsers() const {
    std::vector<std::shared_ptr<const DirectoryUserRecord>> users;
    if (!tableView_) return users;
    for (const auto& row : tableView_->selectedItems())
        if (row && row->lumUser) users.push_back(row->lumUser);
    return users;
}

void NewConversationViewController::createGroupChat() {
    // working_ stops a second request while one is running, as Return can be pressed again before
    // the answer comes.
    if (working_ || !tableView_ || tableView_->selectedItems().empty() || chatTitle_.empty()) return;
    ComposeLinks links = links_;
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    // The copy's link first runs the original one and then closes the popover, so the close
    // follows the opening of the new conversation. The screen is held weakly: it owns
    // groupAction_, which is made with these links, and a strong pointer could close a circle.
    links.openConversation = [weakSelf, open = links_.openConversation](const std::shared_ptr<TL_conversation>& dialog) {
        if (open) open(dialog);
        if (auto self = std::static_pointer_cast<NewConversationViewController>(weakSelf.lock())) self->closePopover();
    };
    // Kept as a member so that the action outlives this call while the request runs.
    groupAction_ = ComposeAction::make<ComposeActionGroupBehavior>(links);
    ComposeResult result;
    for (const auto& user : chosenUsers()) result.multiObjects.push_back(std::make_shared<SelectUserItem>(user));
    result.singleObject = chatTitle_;
    groupAction_->setResult(std::move(result));
    auto& behavior = static_cast<ComposeActionGroupBehavior&>(groupAction_->behavior());
    behavior.setDelegate(std::static_pointer_cast<NewConversationViewController>(shared_from_this()));
    // Raised before the request starts: if the request ended at once, behaviorDidEndRequest would
    // still come second and clear working_.
    behaviorDidStartRequest();
    behavior.createGroupChat();
}

void NewConversationViewController::behaviorDidStartRequest() {
    working_ = true;
    checkCreateButton();
}

void NewConversationViewController::behaviorDidEndRequest() {
    working_ = false;
    checkCreateButton();
}

void NewConversationViewController::createBroadcast() {
    if (!tableView_ || tableView_->selectedItems().empty()) return;
    // Closes only on a true result; on false the popover stays with its selection.
    if (openNewBroadcastList(composeUserIdsOf(chosenUsers()), links_)) closePopover();
}

void NewConversationViewController::chooseMembers() {
    // Users for whom composeUserIdsOf finds no id are missing from what choose_ gets. The popover
    // closes whether or not choose_ is set.
    if (choose_) choose_(composeUserIdsOf(chosenUsers()));
    closePopover();
}

std::shared_ptr<OVPopover> NewConversationViewController::shownPopover() const {
    // When popoverSource_ is set its answer stands, even if it is null; popover() is not tried
    // then.
    return popoverSource_ ? popoverSource_() : popover();
}

void NewConversationViewController::closePopover() {
    if (auto popover = shownPopover()) popover->close();
}

}  // namespace lumoro
