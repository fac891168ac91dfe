/*
 * Ties one message's text view to the selection shared by the whole message list. A click that
 * selects text here is recorded in SelectTextManager, and copy, quote and the context menu then
 * work on all recorded ranges, not on this view alone. Quoting joins those ranges into one string,
 * hands it to a process-wide callback if one is set, and puts it on the general pasteboard.
 */
#include "chat/ui/messagelist/SVMultipleSelectTextView.h"

#include "chat/ui/messagelist/SelectTextManager.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Pasteboard.h"
#include "store/DirectoryUserRecord.h"

namespace lumoro {

namespace {

// Built on first use; one target serves all views, and setting another replaces it.
std::function<void(const std::string&)>& quoteTarget() {
    static std::function<void(const std::string&)> target;
    return target;
}

// The author's name a quote starts with; items of service messages know
// their author by the directory.
std::string quotedName(const MessageTableItem& item) {
    if (item.lumUser()) return item.lumUser()->getName();
    return {};
}

}  // namespace

void SVMultipleSelectTextView::setQuoteTarget(std::function<void(const std::string&)> target) {
    quoteTarget() = std::move(target);
}

std::string SVMultipleSelectTextView::quoteText() {
    std::string quote;
    SelectTextManager::enumerateItems([&](const MessageTableItemPtr& item, plat::TextRange range) {
        const std::u16string text = SelectTextManager::shownText(*item);
        std::u16string part;
        // substr throws when its start lies past the end, so such a range gives an empty part. An
        // overlong length is cut by substr itself: {3, 10} in "hello" gives "lo".
        if (range.location != plat::TextRange::kNotFound && range.location >= 0 && size_t(range.location) <= text.size())
            part = text.substr(size_t(range.location), size_t(std::max<int64_t>(0, range.length)));
        // "Hi" by Ann becomes ">Ann", "Hi" and an empty line. An item without a user leaves the
        // ">" alone on its line.
        quote += ">" + quotedName(*item) + "\n" + plat::AttributedString::toUtf8(part) + "\n\n";
    });
    return quote;
}

void SVMultipleSelectTextView::quote() {
    // Built before the target runs, so the pasteboard gets the same text even if the target
    // changes the selection.
    const std::string text = quoteText();
    if (quoteTarget()) quoteTarget()(text);
    plat::Pasteboard::general().setString(text);
}

void SVMultipleSelectTextView::parentMouseDragged(const plat::Event& e) {
    currentSelectPosition = convertPointFromWindow(e.locationInWindow);
    setNeedsDisplayOverKeptDrawing();
}

bool SVMultipleSelectTextView::checkClickCount(const plat::Event& e) {
    const bool selected = SVCTextView::checkClickCount(e);
    if (selected && item_) SelectTextManager::addRange(selectRange(), item_);
    return selected;
}

void SVMultipleSelectTextView::copy() { SelectTextManager::instance().copy(); }

void SVMultipleSelectTextView::showQuoteMenu(const plat::Event& e) {
    auto menu = plat::Menu::make();
    menu->addItem(plat::MenuItem::make(LocalizedStringTable::lookup("Context.Quote"), [](std::any) { quote(); }));
    menu->addItem(plat::MenuItem::separator());
    menu->addItem(plat::MenuItem::make(LocalizedStringTable::lookup("Context.Copy"),
                                       [](std::any) { SelectTextManager::instance().copy(); }));
    LUM_LOG_INFO("the message menu is shown for %zu characters", SelectTextManager::fullString().size());
    plat::Menu::popUpContextMenu(*menu, e.locationInWindow, *this);
}

void SVMultipleSelectTextView::rightMouseDown(const plat::Event& e) {
    const int64_t index = currentIndexInLocation(convertPointFromWindow(e.locationInWindow));
    // A negative index means the click was beside the text. A click inside the selection keeps it,
    // so the menu can act on several messages.
    if (SelectTextManager::count() > 0 && index >= 0 && indexIsSelected(index)) {
        showQuoteMenu(e);
        return;
    }
    // Off the selection, on the text: the menu acts on the whole message,
    // as a triple click selects it. Beside the text nothing is selected.
    SelectTextManager::clear();
    if (index < 0) return;
    plat::Event whole = e;
    whole.clickCount = 3;
    if (checkClickCount(whole) && SelectTextManager::count() > 0) showQuoteMenu(whole);
}

}  // namespace lumoro
