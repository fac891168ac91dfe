#include "chat/engine/UserCategory.h"

#include "AttachedValues.h"

namespace lumoro {
namespace {

template <typename T>
bool is(const SVUser& user) {
    return dynamic_cast<const T*>(&user) != nullptr;
}

}  // namespace

int32_t type(const std::shared_ptr<SVUser>& user) {
    if (!user) return user_type::kOther;
    if (auto stored = AttachedValues::shared().value<int32_t>(user, AttachedKey::UserType)) return *stored;
    return rebuildType(user);
}

void setType(const std::shared_ptr<SVUser>& user, int32_t code) {
    AttachedValues::shared().set(user, AttachedKey::UserType, code);
}

int32_t rebuildType(const std::shared_ptr<SVUser>& user) {
    if (!user) return user_type::kOther;
    int32_t code = user_type::kOther;
    if (is<TL_userContact>(*user)) code = user_type::kContact;
    else if (is<TL_userDeleted>(*user)) code = user_type::kDeleted;
    else if (is<TL_userEmpty>(*user)) code = user_type::kEmpty;
    else if (is<TL_userForeign>(*user)) code = user_type::kForeign;
    else if (is<TL_userSelf>(*user)) code = user_type::kSelf;
    setType(user, code);
    return code;
}

int32_t lastSeenUpdate(const std::shared_ptr<SVUser>& user) {
    return AttachedValues::shared().value<int32_t>(user, AttachedKey::SeenUpdate).value_or(0);
}

void setLastSeenUpdate(const std::shared_ptr<SVUser>& user, int32_t time) {
    AttachedValues::shared().set(user, AttachedKey::SeenUpdate, time);
}

}  // namespace lumoro
