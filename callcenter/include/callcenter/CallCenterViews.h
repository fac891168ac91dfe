#pragma once
// The plain controls the call-center windows are built from: labels
// (no border, no background, not editable), input fields and buttons.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextField.h"

namespace lumoro::callcenter {

std::shared_ptr<plat::TextField> makeLabel(plat::Rect frame, const std::string& text = {},
                                           const plat::Color& color = plat::Color::black());
std::shared_ptr<plat::TextField> makeInput(plat::Rect frame, const std::string& text = {});
std::shared_ptr<plat::PushButton> makeButton(plat::Rect frame, const std::string& title, std::function<void()> action);

// A localisation key's text (the key itself when the table lacks it).
std::string localized(const std::string& key);

inline plat::Color orange() { return plat::Color::rgb255(255, 128, 0); }
inline plat::Color grey() { return plat::Color::rgb255(128, 128, 128); }

}  // namespace lumoro::callcenter

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

namespace lumoro::callcenter {

// A one-column table in its scroll view, fed by `source`.
struct ScrolledTable {
    std::shared_ptr<plat::ScrollView> scroll;
    std::shared_ptr<plat::TableView> table;
};
ScrolledTable makeTable(plat::Rect frame, plat::TableDataSource& source);

// The platform table reports every selection, also of the row already
// selected; the windows act only on a change to another row.
class SelectionChange {
public:
    // True when `row` is a row and not the one selected before.
    bool to(long row) {
        const bool changed = row >= 0 && row != last_;
        last_ = row;
        return changed;
    }

private:
    long last_ = -1;
};

}  // namespace lumoro::callcenter
