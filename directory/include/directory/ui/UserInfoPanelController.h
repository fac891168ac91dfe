#pragma once
// What the chat user profile panel asks of the screen that shows it: the
// user in the panel's terms, whether the screen was opened for a secret
// chat, and the actions of its rows (the conversation, the right pane, the
// chat engine and the contacts manager stay behind the screen). Each
// operation that takes a completion calls it exactly once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat {
class View;
}

namespace lumoro {

class UserInfoShortButtonView;

// The chat model's user kinds the panel tells apart.
struct UserInfoPanelUser {
    static constexpr int32_t kContact = 0;
    static constexpr int32_t kSelf = 4;
    int32_t n_id = 0;
    int32_t type = 5;
    // None: the user was deleted.
    std::optional<std::string> fullName;
    // The formatted phone, or none (shown hidden).
    std::optional<std::string> phone;
};

class UserInfoPanelController {
public:
    virtual ~UserInfoPanelController() = default;
    virtual bool isSecretProfile() const = 0;
    virtual void sendMessage() {}
    virtual void shareContact() {}
    virtual void showSharedMedia() {}
    virtual void updateProfilePhoto() {}
    // Calls `synced` once the address book had nothing new (maybe on another thread).
    virtual void importContacts(std::function<void()> synced) { (void)synced; }
    // Starts a secret chat with the user; `done(started)` once it answered.
    // A screen without the operation fails at once.
    virtual void startSecretChat(std::function<void(bool started)> done) { done(false); }
    virtual void deleteSecretChat(std::function<void()> done) { done(); }
    virtual void showEncryptionKey() {}
    // Pops the self-destruct timer menu up at `button`: `click` when an item
    // is chosen, `done` once it acted. A screen without the menu does nothing.
    virtual void chooseSelfDestructTimer(plat::View& button, std::function<void()> click, std::function<void()> done) {
        (void)button;
        (void)click;
        (void)done;
    }
    // The secret chat's agreed key (its bytes); none without a secret chat
    // or while the key is not agreed.
    virtual std::optional<std::string> secretChatKey() const { return std::nullopt; }
    // The secret chat's self-destruct time in seconds; -1 when none was set.
    virtual int32_t selfDestructTime() const { return -1; }
    // The screen's own shared-media row, which shows the media count of its
    // conversation; none: a plain row. Asked once, when the panel gets the screen.
    virtual std::shared_ptr<UserInfoShortButtonView> makeSharedMediaRow(const std::string& title,
                                                                        std::function<void()> tap) {
        (void)title;
        (void)tap;
        return nullptr;
    }
    // The row made above is told the conversation to count, at every user shown.
    virtual void countSharedMedia(UserInfoShortButtonView& row) { (void)row; }
    // The user's dialog muted or not; none when there is no dialog.
    virtual std::optional<bool> isMuted() const { return std::nullopt; }
    // Mutes or unmutes the user's dialog; `done(muted)` with the state after it.
    virtual void toggleMute(std::function<void(bool muted)> done) { (void)done; }
};

}  // namespace lumoro
