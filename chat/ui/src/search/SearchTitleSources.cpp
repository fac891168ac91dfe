#include "SearchTitleSources.h"

#include "chat/engine/BroadcastRules.h"
#include "chat/engine/ChatCategory.h"
#include "chat/engine/UserDisplayTexts.h"
#include "directory/model/lumDirectoryUser.h"
#include "uikit/text/OVMutableAttributedString.h"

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

// The secret-chat look: the lock, then the name in green.
class SecretUserTitle : public OVNameUser {
public:
    explicit SecretUserTitle(std::shared_ptr<SVUser> user) : user_(std::move(user)) {}
    int32_t n_id() const override { return user_->n_id; }
    std::shared_ptr<plat::AttributedString> title(OVTitleSelector) const override {
        const plat::Color green = plat::Color::rgb255(0x45, 0x8B, 0x42);
        auto name = std::make_shared<OVMutableAttributedString>();
        name->appendString(titleName(user_), green);
        name->setFont(plat::Font::named("Helvetica", 14), {0, name->length()});
        const auto lock = encryptedIconAttachment();
        if (!lock) {
            name->setSelectionColor(plat::Color::rgb(1, 1, 1), green);
            return name;
        }
        plat::TextStyle style;
        style.attachment = lock;
        auto shown = std::make_shared<OVMutableAttributedString>();
        static_cast<plat::AttributedString&>(*shown) =
            plat::AttributedString(std::u16string(1, plat::AttributedString::kAttachmentCharacter), style);
        shown->append(*name);
        shown->setSelectionColor(plat::Color::rgb(1, 1, 1), green);
        if (const auto selected = encryptedIconSelectedAttachment()) shown->setSelectionAttachment(selected, lock);
        return shown;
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
