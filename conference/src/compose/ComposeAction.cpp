#include "conference/compose/ComposeAction.h"

#include <functional>

#include "foundation/LocalizedStringTable.h"

namespace lumoro {

SelectUserItem::SelectUserItem(std::shared_ptr<const DirectoryUserRecord> user) : user_(std::move(user)) {}

std::shared_ptr<SelectUserItem> SelectUserItem::copy() const { return std::make_shared<SelectUserItem>(user_); }

uint64_t SelectUserItem::hash() {
    // 0 stands for "not computed" in the row item's cache; the header row of
    // the creation screen uses it, so no user row may.
    uint64_t value = std::hash<std::string>{}(user_ ? user_->lumUserId() : std::string());
    return value == 0 ? 1 : value;
}

std::string ComposeActionBehavior::doneTitle() const { return LocalizedStringTable::lookup("Compose.Done"); }

plat::AttributedString ComposeActionBehavior::centerTitle() const { return plat::AttributedString("Title"); }

std::shared_ptr<ComposeAction> ComposeAction::initWithBehaviorClass(const BehaviorFactory& makeBehavior) {
    auto action = std::make_shared<ComposeAction>();
    action->behavior_ = makeBehavior(*action);
    return action;
}

std::shared_ptr<ComposeAction> ComposeAction::initWithBehaviorClass(const BehaviorFactory& makeBehavior,
                                                                    std::vector<std::string> filter, std::any object) {
    auto action = std::make_shared<ComposeAction>();
    action->filter_ = std::move(filter);
    action->object_ = std::move(object);
    action->behavior_ = makeBehavior(*action);
    return action;
}

}  // namespace lumoro
