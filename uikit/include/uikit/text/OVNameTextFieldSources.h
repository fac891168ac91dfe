#pragma once
// What the name field needs of the objects it shows: an id to tell one object
// from another, and the titles the object builds for itself. The chat schema's
// users and chats, broadcast lists and directory users answer these.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/AttributedString.h"

namespace lumoro {

// The title operations a screen can ask the shown object for.
enum class OVTitleSelector {
    dialogTitle,
    dialogTitleEncrypted,
    titleForMessage,
    encryptedTitleForMessage,
    chatInfoTitle,
    titleForChatInfo,
};

// An object with an id and titles of its own. A title may be shared with
// other views (objects keep their titles); a mutable one is switched to the
// selected look in place.
class OVTitledObject {
public:
    virtual ~OVTitledObject() = default;
    virtual int32_t n_id() const = 0;
    // None when the object has no such title.
    virtual std::shared_ptr<plat::AttributedString> title(OVTitleSelector selector) const = 0;
};

// A user of the chat schema.
class OVNameUser : public OVTitledObject {};
// A group chat of the chat schema.
class OVNameChat : public OVTitledObject {};
// A broadcast list.
class OVNameBroadcast : public OVTitledObject {};

// A user of the company directory.
class OVNameDirectoryUser {
public:
    virtual ~OVNameDirectoryUser() = default;
    // First and last name separated by a blank, then " (display name)" when
    // the user has a display name.
    virtual std::string getName() const = 0;
};

using OVNameUserPtr = std::shared_ptr<OVNameUser>;
using OVNameChatPtr = std::shared_ptr<OVNameChat>;
using OVNameBroadcastPtr = std::shared_ptr<OVNameBroadcast>;
using OVNameDirectoryUserPtr = std::shared_ptr<OVNameDirectoryUser>;

}  // namespace lumoro
