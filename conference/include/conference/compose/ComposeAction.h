#pragma once
// One compose flow as the conference screens take part in it: the action
// (its behaviour, the result the picker and later screens fill, the compose
// screen now shown), the behaviour base with its slots, the delegate a
// hosting screen implements, and the row item of one picked user. The
// member picker and the compose menu that make actions belong to the dialog
// list; they reach these through the conference shell.

#include <cstddef>
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "store/DirectoryUserRecord.h"
#include "uikit/lists/OVRowItem.h"

namespace lumoro {

class ComposeAction;
class OVViewController;

// The screen that hosts a behaviour's request shows its progress meanwhile.
class ComposeBehaviorDelegate {
public:
    virtual ~ComposeBehaviorDelegate() = default;
    virtual void behaviorDidStartRequest() = 0;
    virtual void behaviorDidEndRequest() = 0;
};

// A row of the user picker: one directory user. Its hash is the user's
// account id's, so the same user is one row in any table.
class SelectUserItem : public OVRowItem {
public:
    explicit SelectUserItem(std::shared_ptr<const DirectoryUserRecord> user);
    const std::shared_ptr<const DirectoryUserRecord>& lumUser() const { return user_; }
    virtual std::shared_ptr<SelectUserItem> copy() const;
    uint64_t hash() override;

private:
    std::shared_ptr<const DirectoryUserRecord> user_;
};
using SelectUserItemPtr = std::shared_ptr<SelectUserItem>;

struct ComposeResult {
    std::vector<SelectUserItemPtr> multiObjects;  // the picked rows, in picking order
    std::optional<std::string> singleObject;      // the conference creation screen's typed name
    bool isVideoConf = false;
};

// The base of the behaviours, in slot order; the base answers do nothing,
// "Compose.Done", "Title" and a limit of 1.
class ComposeActionBehavior {
public:
    explicit ComposeActionBehavior(ComposeAction& action) : action_(action) {}
    virtual ~ComposeActionBehavior() = default;

    virtual void composeDidChangeSelected() {}
    virtual void composeDidCancel() {}
    virtual void composeDidDone() {}
    virtual std::string doneTitle() const;
    virtual plat::AttributedString centerTitle() const;
    virtual size_t limit() const { return 1; }

    ComposeAction& action() const { return action_; }
    std::shared_ptr<ComposeBehaviorDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ComposeBehaviorDelegate>& delegate) { delegate_ = delegate; }

private:
    ComposeAction& action_;
    std::weak_ptr<ComposeBehaviorDelegate> delegate_;
};

class ComposeAction : public std::enable_shared_from_this<ComposeAction> {
public:
    using BehaviorFactory = std::function<std::unique_ptr<ComposeActionBehavior>(ComposeAction&)>;

    // The action with the behaviour the factory makes for it.
    static std::shared_ptr<ComposeAction> initWithBehaviorClass(const BehaviorFactory& makeBehavior);
    // With the users the picker leaves out (one id per user) and what the flow works on.
    static std::shared_ptr<ComposeAction> initWithBehaviorClass(const BehaviorFactory& makeBehavior,
                                                                std::vector<std::string> filter, std::any object);
    template <typename Behavior, typename... Args>
    static std::shared_ptr<ComposeAction> make(Args... args) {
        return initWithBehaviorClass(
            [args...](ComposeAction& action) { return std::make_unique<Behavior>(action, args...); });
    }

    ComposeActionBehavior& behavior() const { return *behavior_; }
    ComposeResult& result() { return result_; }
    const ComposeResult& result() const { return result_; }
    void setResult(ComposeResult result) { result_ = std::move(result); }
    const std::vector<std::string>& filter() const { return filter_; }
    // A behaviour made with the users to leave out hands them to the picker here.
    void setFilter(std::vector<std::string> filter) { filter_ = std::move(filter); }
    const std::any& object() const { return object_; }
    // The compose screen now shown; set by that screen when it comes into view.
    std::shared_ptr<OVViewController> currentViewController() const { return current_.lock(); }
    void setCurrentViewController(const std::shared_ptr<OVViewController>& controller) { current_ = controller; }

private:
    std::unique_ptr<ComposeActionBehavior> behavior_;
    ComposeResult result_;
    std::vector<std::string> filter_;
    std::any object_;
    std::weak_ptr<OVViewController> current_;
};

}  // namespace lumoro
