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

// Tells a host of the checks without keeping it: the host holds the table.
template <typename Host>
class WeakSelectTableDelegate : public SelectTableDelegate {
public:
    explicit WeakSelectTableDelegate(std::weak_ptr<Host> host) : host_(std::move(host)) {}
    void selectTableDidChangedItem(const std::shared_ptr<picker::SelectUserItem>& item) override {
        if (auto host = host_.lock()) host->selectTableDidChangedItem(item);
    }

private:
    std::weak_ptr<Host> host_;
};

}  // namespace lumoro
