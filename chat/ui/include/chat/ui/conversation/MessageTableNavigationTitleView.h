#pragma once
// The centre of the navigation bar over the conversation screen: the
// conversation's name above, a status line below, both centred 10 points
// in from each side. A service group or conference shows its name over its
// bracketed kind; a one-to-one conversation its peer's name over the peer's
// service id; a group known only by its 32-character id asks the service
// for its name; a conversation of the chat store shows its user's or
// chat's name over "seen last week".
//
// A group name that arrives after another conversation was shown is
// dropped: only the answer for the conversation on show is applied.
//
// The status line is a status field (the title-bar status operation) that
// binds nothing: it is given plain strings, so no status event changes it.
//
// Main thread.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "schema/Schema.h"
#include "chat/ui/messagelist/OVStatusTextField.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class DirectoryUserRecord;

class MessageTableNavigationTitleView : public OVView, public OVStatusTextFieldProtocol {
public:
    // The group record of a group id: success and the reply (its "name").
    using GroupInfoReply = std::function<void(bool ok, const plat::Value& group)>;
    using GroupInfoLookup = std::function<void(const std::string& groupId, GroupInfoReply reply)>;

    explicit MessageTableNavigationTitleView(plat::Rect frame = {});
    ~MessageTableNavigationTitleView() override;
    void initialize() override;

    void setGroupInfoLookup(GroupInfoLookup lookup) { groupInfo_ = std::move(lookup); }
    void setDialog(const std::shared_ptr<TL_conversation>& dialog);
    void setUser(const std::shared_ptr<const DirectoryUserRecord>& user);
    const std::shared_ptr<TL_conversation>& dialog() const { return dialog_; }
    void setTapBlock(std::function<void()> block) { tapBlock_ = std::move(block); }

    std::string nameText() const { return nameTextField_->stringValue(); }
    std::string statusText() const { return statusTextField_->stringValue(); }
    const std::shared_ptr<OVTextField>& nameTextField() const { return nameTextField_; }
    const std::shared_ptr<OVStatusTextField>& statusTextField() const { return statusTextField_; }
    // The status line took a new text: fitted, and the title laid out again.
    void OVStatusTextFieldDidChanged(OVStatusTextField& field) override;

    void setFrame(const plat::Rect& frame) override;
    void buildForSize(plat::Size size);
    void mouseDown(const plat::Event& e) override;

private:
    void show(const std::string& name, const std::string& status);
    void askGroupName(const std::string& groupId);
    // The chat store's name of a conversation of its own: its user's or chat's.
    static std::string schemaName(const TL_conversation& dialog);

    std::shared_ptr<TL_conversation> dialog_;
    std::shared_ptr<const DirectoryUserRecord> user_;
    std::function<void()> tapBlock_;
    GroupInfoLookup groupInfo_;
    std::shared_ptr<OVView> container_;
    std::shared_ptr<OVTextField> nameTextField_;
    std::shared_ptr<OVStatusTextField> statusTextField_;
};

}  // namespace lumoro
