#pragma once
// One hit list entry of the in-conversation search: the text item that
// holds the hits and its highlighted ranges in order of position. A text
// with k hits stands k times in a row in the hit list, as one entry.

#include <memory>
#include <vector>

#include "chat/ui/messagecells/MessageTableCellTextView.h"
#include "chat/ui/messagelist/MessageTableItemText.h"

namespace lumoro {

class SearchSelectItem {
public:
    explicit SearchSelectItem(std::shared_ptr<MessageTableItemText> item) : item_(std::move(item)) {}

    const std::shared_ptr<MessageTableItemText>& item() const { return item_; }
    const std::vector<SVCTextMark>& marks() const { return marks_; }
    void addMark(const SVCTextMark& mark) { marks_.push_back(mark); }
    bool isCurrent() const { return isCurrent_; }
    void setIsCurrent(bool current) { isCurrent_ = current; }
    void clear() { marks_.clear(); }

private:
    std::shared_ptr<MessageTableItemText> item_;
    std::vector<SVCTextMark> marks_;
    bool isCurrent_ = false;
};

}  // namespace lumoro
