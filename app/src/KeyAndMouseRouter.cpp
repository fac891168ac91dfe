#include "app/KeyAndMouseRouter.h"

#include "app/MainWindow.h"
#include "app/RoutedPanes.h"

#include <algorithm>
#include "platform/ui/EventMonitor.h"
#include "platform/ui/Popover.h"
#include "platform/ui/RichTextView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"
#include "uikit/lists/OVTableView.h"
#include "uikit/menus/OVMenuPopover.h"
#include "uikit/menus/OVMenuPopoverWindow.h"
#include "uikit/text/EmojiExtension.h"
#include "uikit/text/OVSearchTextField.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

using plat::KeyCode::DownArrow;
using plat::KeyCode::Escape;
using plat::KeyCode::LeftArrow;
using plat::KeyCode::Return;
using plat::KeyCode::RightArrow;
using plat::KeyCode::Tab;
using plat::KeyCode::UpArrow;
namespace Flag = plat::ModifierFlag;

constexpr uint64_t kModifierKeys = Flag::Shift | Flag::Control | Flag::Option | Flag::Command;

// The modifier keys held, whatever the lock and keypad bits say.
uint64_t heldKeys(const plat::Event& event) { return event.modifierFlags & kModifierKeys; }
bool holds(const plat::Event& event, uint64_t keys) { return (event.modifierFlags & keys) == keys; }

// What the focus is, in the terms of the routing rules.
enum class FocusKind { TextField, SearchBox, SearchEditor, TextView, Other };

FocusKind kindOf(plat::Responder* focus) {
    if (dynamic_cast<OVSearchInnerTextField*>(focus)) return FocusKind::SearchEditor;
    if (dynamic_cast<OVSearchTextField*>(focus)) return FocusKind::SearchBox;
    if (dynamic_cast<plat::TextField*>(focus)) return FocusKind::TextField;
    if (dynamic_cast<plat::RichTextView*>(focus)) return FocusKind::TextView;
    return FocusKind::Other;
}

bool isEmpty(plat::Responder* focus) {
    if (auto* field = dynamic_cast<plat::TextField*>(focus)) return field->stringValue().empty();
    if (auto* view = dynamic_cast<plat::RichTextView*>(focus)) return view->string().empty();
    return false;
}

// A field being edited is, for the routing, an editable text view.
bool isEditableTextView(plat::Responder* focus) {
    if (auto* field = dynamic_cast<plat::TextField*>(focus)) return field->isEditable() && field->currentEditor();
    if (auto* view = dynamic_cast<plat::RichTextView*>(focus)) return view->isEditable();
    return false;
}

bool arrowMovesSelection(plat::Responder* focus, uint16_t key) {
    switch (kindOf(focus)) {
        case FocusKind::TextField: return isEmpty(focus);
        case FocusKind::SearchBox: return key == UpArrow;
        case FocusKind::SearchEditor: return key == DownArrow;
        case FocusKind::TextView: return isEmpty(focus);
        case FocusKind::Other: return true;
    }
    return true;
}

// Ctrl-Q in a window of ours without the menu bar, whose shortcut would
// take it in the others.
bool quitsWithoutMenu(const plat::Event& event) {
    return heldKeys(event) == Flag::Command && event.keyCode == plat::KeyCode::Q && event.window &&
           !event.window->mainMenu();
}

// Left and right act on the pane unless the focus holds text to move in.
bool sideArrowActsOnPane(plat::Responder* focus) {
    const FocusKind kind = kindOf(focus);
    if (kind == FocusKind::Other) return true;
    return isEmpty(focus);
}

// A text view whose superview's superview is a search box edits that box.
bool isInSearchBox(const plat::RichTextView& textView) {
    const plat::View* parent = textView.superview();
    return parent && dynamic_cast<const OVSearchTextField*>(parent->superview());
}

// A stop that takes its side arrows, Return and Space itself (a toolbar
// button, the tab strip) gets them unrouted.
bool ownsItsKeys(const RoutedPanes& panes, plat::Responder* focus, const plat::Event& event) {
    const uint16_t key = event.keyCode;
    if (heldKeys(event) != 0 || (key != LeftArrow && key != RightArrow && key != Return && key != plat::KeyCode::Space))
        return false;
    const std::vector<KeyStop> stops = panes.keyStops();
    return std::any_of(stops.begin(), stops.end(),
                       [&](const KeyStop& stop) { return stop.ownsKeys && stop.responder == focus; });
}

// Closes the popover whose window the event belongs to; true when there was one.
bool closePopoverOf(plat::Window* window) {
    if (auto* menuWindow = dynamic_cast<OVMenuPopoverWindow*>(window)) {
        if (auto popover = menuWindow->popover()) popover->close();
        return true;
    }
    for (plat::Popover* popover : plat::Popover::shownPopovers()) {
        if (&popover->window() != window) continue;
        popover->close();
        return true;
    }
    return false;
}

}  // namespace

KeyAndMouseRouter::~KeyAndMouseRouter() {
    // The monitors live for the process; a router that goes (tests) takes them along.
    if (!installed_) return;
    plat::EventMonitor::removeMonitor(keyMonitor_);
    plat::EventMonitor::removeMonitor(mouseMonitor_);
}

void KeyAndMouseRouter::install() {
    if (installed_) return;
    installed_ = true;
    keyMonitor_ = plat::EventMonitor::addLocalMonitor(plat::EventMask::KeyDown,
                                                      [this](const plat::Event& event) { return routeKey(event); });
    mouseMonitor_ = plat::EventMonitor::addLocalMonitor(
        plat::EventMask::LeftMouseDown | plat::EventMask::LeftMouseUp | plat::EventMask::MouseMoved,
        [this](const plat::Event& event) { return routeMouse(event); });
}

std::optional<plat::Event> KeyAndMouseRouter::routeKey(const plat::Event& event) {
    if (event.type != plat::EventType::KeyDown) return event;
    plat::Window* loginWindow = links_.loginWindow ? links_.loginWindow() : nullptr;
    if (loginWindow && event.window == loginWindow && event.keyCode == Return) {
        // A field being edited acts on Return itself (the login, or the meeting
        // join in the key field): one press, one action.
        const bool fieldActs = isEditableTextView(loginWindow->firstResponder());
        if (!fieldActs && !(links_.isSigningIn && links_.isSigningIn()) && links_.doLogin) links_.doLogin();
        return event;
    }
    if (quitsWithoutMenu(event)) {
        if (links_.quit) links_.quit();
        return std::nullopt;
    }
    // F10 opens the window's menu bar, wherever its focus is, as on the
    // common desktops: the keyboard's road to About, Log Out and the rest.
    if (event.keyCode == plat::KeyCode::F10 && heldKeys(event) == 0 && event.window && event.window->openMainMenu())
        return std::nullopt;
    MainWindow* mainWindow = links_.mainWindow ? links_.mainWindow() : nullptr;
    if (!mainWindow || event.window != static_cast<plat::Window*>(mainWindow)) {
        if (event.keyCode == Escape && heldKeys(event) == 0) {
            if (closePopoverOf(event.window)) return event;
            if (links_.closeOnEscape && links_.closeOnEscape(event.window)) return std::nullopt;
        }
        // Another window keeps its keys; its focus is its own.
        plat::Responder* focus = event.window ? event.window->firstResponder() : nullptr;
        return shortcuts(event, focus);
    }
    return routeMainWindowKey(event, mainWindow->firstResponder());
}

std::optional<plat::Event> KeyAndMouseRouter::routeMainWindowKey(const plat::Event& event, plat::Responder* focus) {
    RoutedPanes* panes = links_.panes ? links_.panes() : nullptr;
    if (!panes || panes->isNavigationLocked()) return event;

    if (event.keyCode == Tab && (heldKeys(event) == 0 || heldKeys(event) == Flag::Shift) &&
        moveAlongStops(*panes, focus, heldKeys(event) == Flag::Shift))
        return std::nullopt;

    if (ownsItsKeys(*panes, focus, event)) return event;

    plat::Event routed = event;
    if (event.keyCode == Tab && heldKeys(event) == Flag::Control) routed.keyCode = DownArrow;
    else if (event.keyCode == Tab && heldKeys(event) == (Flag::Control | Flag::Shift)) routed.keyCode = UpArrow;

    switch (routed.keyCode) {
        case UpArrow:
        case DownArrow:
            if (!arrowMovesSelection(focus, routed.keyCode)) break;
            // Only a list in sight: with the account tab shown the arrows
            // would open conversations the user does not see being chosen.
            if (OVTableView* table = OVTableView::current()) {
                if (!table->window() || table->isHiddenOrHasHiddenAncestor()) break;
                table->keyDown(routed);
            }
            return std::nullopt;
        case Escape:
            if (!panes->hasOpenDialog()) {
                if (auto* search = dynamic_cast<OVSearchInnerTextField*>(focus)) {
                    search->setStringValue(std::string());
                    search->textDidChange();
                } else {
                    panes->focusLeftPane();
                }
                return event;
            }
            panes->backOrClose();
            return std::nullopt;
        case LeftArrow:
            if (!sideArrowActsOnPane(focus)) break;
            if (panes->isModalViewActive()) panes->hideModalView();
            else panes->navigationGoBack();
            return std::nullopt;
        case RightArrow:
            if (!sideArrowActsOnPane(focus)) break;
            panes->rightButtonAction();
            return std::nullopt;
        default:
            // Return on a list is the list's own (it opens the highlighted row).
            if (routed.keyCode == Return && dynamic_cast<OVTableView*>(focus)) break;
            if (!isEditableTextView(focus) && heldKeys(event) == 0 && panes->isConversationInFront())
                panes->focusConversation();
            break;
    }
    return shortcuts(event, focus);
}

// Tab goes round the list, the conversation and the composer; from a field
// of its own (a search box, a form) it stays with the field.
bool KeyAndMouseRouter::moveAlongStops(RoutedPanes& panes, plat::Responder* focus, bool backwards) {
    const std::vector<KeyStop> stops = panes.keyStops();
    if (stops.empty()) return false;
    const auto at = std::find_if(stops.begin(), stops.end(), [&](const KeyStop& stop) { return stop.responder == focus; });
    if (at == stops.end() && kindOf(focus) != FocusKind::Other) return false;
    MainWindow* mainWindow = links_.mainWindow ? links_.mainWindow() : nullptr;
    if (!mainWindow) return false;
    const long n = long(stops.size());
    long index = at == stops.end() ? (backwards ? n : -1) : long(at - stops.begin());
    for (long tried = 0; tried < n; ++tried) {
        index = ((backwards ? index - 1 : index + 1) % n + n) % n;
        if (mainWindow->makeFirstResponder(stops[size_t(index)].responder)) return true;
    }
    return true;
}

std::optional<plat::Event> KeyAndMouseRouter::shortcuts(const plat::Event& event, plat::Responder* focus) {
    if (holds(event, Flag::Control | Flag::Command) && event.keyCode == plat::KeyCode::Space) {
        auto* field = dynamic_cast<OVTextField*>(focus);
        if (field && !dynamic_cast<OVSearchInnerTextField*>(focus)) field->showEmoji();
        else if (auto* textView = dynamic_cast<plat::RichTextView*>(focus); textView && !isInSearchBox(*textView))
            EmojiExtension::showEmoji(*textView);
        return std::nullopt;
    }
    if (holds(event, Flag::Command) && event.keyCode == plat::KeyCode::F) {
        RoutedPanes* panes = links_.panes ? links_.panes() : nullptr;
        MainWindow* mainWindow = links_.mainWindow ? links_.mainWindow() : nullptr;
        if (panes && mainWindow && event.window == static_cast<plat::Window*>(mainWindow) && panes->isConversationInFront())
            panes->showSearchBox();
        return std::nullopt;
    }
    return event;
}

std::optional<plat::Event> KeyAndMouseRouter::routeMouse(const plat::Event& event) {
    auto* mainWindow = dynamic_cast<MainWindow*>(plat::mainWindow());
    if (!mainWindow || event.window != static_cast<plat::Window*>(mainWindow) || mainWindow->isAcceptEvents())
        return event;
    plat::View* content = mainWindow->contentView();
    if (content && content->hitTest(event.locationInWindow)) return std::nullopt;
    return event;
}

}  // namespace lumoro
