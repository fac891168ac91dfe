/*
 * Factories shared by the call center screens for string lookup, labels, input fields, buttons and
 * scrolled tables. Each view comes back configured but not yet placed in a parent, so the calling
 * screen adds it and keeps the pointer if it needs the view later.
 */
#include "callcenter/CallCenterViews.h"

#include "foundation/LocalizedStringTable.h"

namespace lumoro::callcenter {

std::string localized(const std::string& key) { return LocalizedStringTable::lookup(key); }

std::shared_ptr<plat::TextField> makeLabel(plat::Rect frame, const std::string& text, const plat::Color& color) {
    auto label = std::make_shared<plat::TextField>(frame);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setEditable(false);
    // Not selectable either: a click passes on, so a click on a row's text selects the row.
    label->setSelectable(false);
    label->setTextColor(color);
    label->setStringValue(text);
    return label;
}

std::shared_ptr<plat::TextField> makeInput(plat::Rect frame, const std::string& text) {
    auto field = std::make_shared<plat::TextField>(frame);
    field->setEditable(true);
    field->setStringValue(text);
    return field;
}

std::shared_ptr<plat::PushButton> makeButton(plat::Rect frame, const std::string& title, std::function<void()> action) {
    auto button = std::make_shared<plat::PushButton>(frame);
    button->setTitle(title);
    button->setAction(std::move(action));
    return button;
}

}  // namespace lumoro::callcenter

namespace lumoro::callcenter {

// Only the source's address is handed over, so nothing here keeps the source alive and it must
// outlast the table's use of it. The caller's position goes to the scroll view; the table inside
// starts at its origin. Callers add `scroll` to their view and keep `table` for reloads.
ScrolledTable makeTable(plat::Rect frame, plat::TableDataSource& source) {
    ScrolledTable made;
    made.table = std::make_shared<plat::TableView>(plat::Rect{{0, 0}, frame.size});
    made.table->setDataSource(&source);
    made.scroll = std::make_shared<plat::ScrollView>(frame);
    made.scroll->setHasVerticalScroller(true);
    made.scroll->setDocumentView(made.table);
    return made;
}

}  // namespace lumoro::callcenter
