#pragma once
// What the user picker tells its host: a row's checked state changed.

#include <memory>

namespace lumoro {

namespace picker {
class SelectUserItem;
}

class SelectTableDelegate {
public:
    virtual ~SelectTableDelegate() = default;
    virtual void selectTableDidChangedItem(const std::shared_ptr<picker::SelectUserItem>& item) = 0;
};

}  // namespace lumoro
