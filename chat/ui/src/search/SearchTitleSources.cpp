#include "SearchTitleSources.h"

#include "chat/engine/BroadcastRules.h"
#include "chat/engine/ChatCategory.h"
#include "chat/engine/UserDisplayTexts.h"

namespace lumoro {

namespace {

// A group chat or broadcast list under its dialog-row title.
template <class Source, class Object>
class RowTitle : public Source {
public:
    explicit RowTitle(std::shared_ptr<Object> object) : object_(std::move(object)) {}
    int32_t n_id() const override { return object_->n_id; }
    std::shared_ptr<plat::AttributedString> title(OVTitleSelector) const override { return dialogTitle(object_); }

private:
    std::shared_ptr<Object> object_;
};

// The secret-chat look the user keeps: the lock, then the name in green.
class SecretUserTitle : public OVNameUser {
public:
    explicit SecretUserTitle(std::shared_ptr<SVUser> user) : user_(std::move(user)) {}
    int32_t n_id() const override { return user_->n_id; }
    std::shared_ptr<plat::AttributedString> title(OVTitleSelector) const override {
        // A user the cache never held has had no names built.
        if (!dialogTitleEncrypted(user_)) rebuildNames(user_);
        return dialogTitleEncrypted(user_);
    }

private:
    std::shared_ptr<SVUser> user_;
};

}  // namespace

OVNameChatPtr searchTitleOf(const std::shared_ptr<SVChat>& chat) {
    return chat ? std::make_shared<RowTitle<OVNameChat, SVChat>>(chat) : nullptr;
}

OVNameUserPtr searchSecretTitleOf(const std::shared_ptr<SVUser>& user) {
    return user ? std::make_shared<SecretUserTitle>(user) : nullptr;
}

OVNameBroadcastPtr searchTitleOf(const std::shared_ptr<TL_broadcast>& broadcast) {
    return broadcast ? std::make_shared<RowTitle<OVNameBroadcast, TL_broadcast>>(broadcast) : nullptr;
}

}  // namespace lumoro
