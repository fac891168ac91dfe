#pragma once
// The short texts the screens show about messages: service-message lines,
// media captions, self-destruct labels, the last-message line of a dialog
// row, placeholder avatars and the colour of a user's name. Texts come from
// the installed string table; users from the users cache.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "schema/Schema.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

class MessagesUtils {
public:
    // The plain line of a service message; none for an action kind without one.
    static std::optional<std::string> serviceMessage(const SVMessage& message, const SVMessageAction* action);
    // The same with the user names linked to their pages.
    static std::shared_ptr<OVMutableAttributedString> serviceAttributedMessage(const SVMessage& message,
                                                                               const SVMessageAction* action);
    // The caption of the message's media ("ChatMedia.Unsupported" for none).
    static std::string mediaMessage(const SVMessage& message);

    // Labels of a self-destruct time in seconds: the long one of the timer
    // notice, the short one of the information panel.
    static std::string selfDestructTimer(int32_t seconds);
    static std::string shortTTL(int32_t seconds);

    // The last-message line of a dialog row from a summary text.
    static std::shared_ptr<OVMutableAttributedString> conversationLastText1(const std::optional<std::string>& text,
                                                                            const TL_conversation* conversation);
    // The same line built from a schema message (or none).
    static std::shared_ptr<OVMutableAttributedString> conversationLastText(
        const std::shared_ptr<SVMessage>& message, const std::shared_ptr<TL_conversation>& conversation);

    // Placeholder avatars "DialogListAvatar<n>" and "ConversationAvatar<n>",
    // n = |user id| mod 8 + 1.
    static std::string dialogPhotoNameForUid(int32_t userId);
    static std::string messagePhotoNameForUid(int32_t userId);
    static plat::ImagePtr dialogPhotoForUid(int32_t userId);
    static plat::ImagePtr messagePhotoForUid(int32_t userId);

    // One of six colours, fixed per user id for the run (kept in a cache
    // that the main thread and the stage queue share under a lock).
    static plat::Color colorForUserId(int32_t userId);
    // Its index into the colour table before the table's modulo (-1 for -1).
    static int32_t colorIndexForUserId(int32_t userId);
};

}  // namespace lumoro
