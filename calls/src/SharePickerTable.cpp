#include "SharePickerTable.h"

#include <algorithm>

#include "platform/ui/Event.h"

namespace lumoro::callscreen {

void SharePickerTable::setMarkedRow(long row) {
    const long kept = numberOfRows() == 0 ? -1 : std::clamp(row, 0L, long(numberOfRows()) - 1);
    if (kept == marked_) return;
    marked_ = kept;
    if (marked_ >= 0) scrollRowToVisible(size_t(marked_));
    if (markChanged_) markChanged_();
}

bool SharePickerTable::becomeFirstResponder() {
    if (marked_ < 0) setMarkedRow(0);
    return true;
}

void SharePickerTable::keyDown(const plat::Event& e) {
    switch (e.keyCode) {
        case plat::KeyCode::UpArrow: setMarkedRow(marked_ - 1); return;
        case plat::KeyCode::DownArrow: setMarkedRow(marked_ + 1); return;
        case plat::KeyCode::Return:
        case plat::KeyCode::KeypadEnter:
        case plat::KeyCode::Space:
            if (marked_ >= 0) selectRow(marked_);
            return;
        default: plat::TableView::keyDown(e);
    }
}

}  // namespace lumoro::callscreen
