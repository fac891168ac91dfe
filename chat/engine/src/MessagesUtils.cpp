/*
 * Turns messages, service actions, secret chat states, timers and user ids into what the chat
 * screens show: localized lines, attributed strings, avatar images and name colours. Service
 * actions are first classified by actionText, and the plain line, the attributed line and the
 * conversation row are each put together from its result, so a new action kind is added there
 * once. User names are looked up through ChatEngine::model(), and a missing model or user leads to
 * an empty name or a fallback text, not an error. The shared state held here is the cache of
 * colour indexes, guarded by its own mutex.
 */
#include "chat/engine/MessagesUtils.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "ChatText.h"
#include "TextRuns.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/ChatInAppLinks.h"
#include "foundation/StringUtils.h"
#include "foundation/images/BundleImage.h"

namespace lumoro {

using chattext::fill;
using chattext::localized;
using textruns::grey;

namespace {

// What an action kind shows: the keys of its plain and attributed lines,
// the second user named (an added or removed other user), and where the
// action's title goes.
struct ActionText {
    // Both keys stay empty when titleIsWhole is set, so that flag has to be tested before a key is
    // localized.
    std::string plainKey;
    std::string serviceKey;
    std::optional<int32_t> secondUser;
    std::string title;
    bool titleInPlain = false;       // filled into the plain line after the actor
    bool titleQuoted = false;        // shown quoted after the attributed line
    bool titleFillsService = false;  // filled into the attributed action text
    bool titleIsWhole = false;       // the title is the whole text
};

ActionText keys(const char* plainKey, const char* serviceKey, std::optional<int32_t> secondUser = std::nullopt) {
    ActionText text;
    text.plainKey = plainKey;
    text.serviceKey = serviceKey;
    text.secondUser = secondUser;
    return text;
}

// Classifies the action by its dynamic type. A null action and a kind not listed here both give
// nullopt, which the callers handle differently: serviceMessage passes it on, while the attributed
// line and the conversation row still show the names they have.
std::optional<ActionText> actionText(const SVMessage& message, const SVMessageAction* action) {
    if (!action) return std::nullopt;
    ActionText text;
    // Tells joining from being invited, and leaving from being removed. With from_id 7, an added
    // user_id 7 reads as JoinedGroup with no second user, while user_id 9 reads as InvitedGroup
    // with 9 as the second user.
    const bool self = action->user_id == message.from_id;
    if (dynamic_cast<const TL_messageActionChatEditTitle*>(action)) {
        text = keys("MessageAction.ServiceMessage.ChangedGroupName", "MessageAction.Service.ChangedGroupName");
        text.title = action->title;
        // The plain line takes the new name as a fill argument, while the attributed line appends
        // it in quotes as a run of its own.
        text.titleInPlain = text.titleQuoted = true;
    } else if (dynamic_cast<const TL_messageActionChatDeletePhoto*>(action)) {
        text = keys("MessageAction.ServiceMessage.RemovedGroupPhoto", "MessageAction.Service.RemovedGroupPhoto");
    } else if (dynamic_cast<const TL_messageActionChatEditPhoto*>(action)) {
        text = keys("MessageAction.ServiceMessage.ChangedGroupPhoto", "MessageAction.Service.ChangedGroupPhoto");
    } else if (dynamic_cast<const TL_messageActionChatAddUser*>(action)) {
        if (self)
            text = keys("MessageAction.ServiceMessage.JoinedGroup", "MessageAction.Service.JoinedGroup");
        else
            text = keys("MessageAction.ServiceMessage.InvitedGroup", "MessageAction.Service.InvitedGroup",
                        action->user_id);
    } else if (dynamic_cast<const TL_messageActionChatCreate*>(action)) {
        text = keys("MessageAction.ServiceMessage.CreatedChat", "MessageAction.Service.CreatedChat");
        text.title = action->title;
        // Here the title is filled into both patterns, so the attributed line gets it inside the
        // grey action text and not quoted at the end.
        text.titleInPlain = text.titleFillsService = true;
    } else if (dynamic_cast<const TL_messageActionChatDeleteUser*>(action)) {
        if (self)
            text = keys("MessageAction.ServiceMessage.LeftGroup", "MessageAction.Service.LeftGroup");
        else
            text =
                keys("MessageAction.ServiceMessage.KickedGroup", "MessageAction.Service.KickedGroup", action->user_id);
    } else if (dynamic_cast<const TL_messageActionEncryptedChat*>(action)) {
        text.title = action->title;
        text.titleIsWhole = true;
    } else {
        return std::nullopt;
    }
    return text;
}

// The middle text of the attributed line.
std::string serviceActionText(const ActionText& text) {
    // Has to come before localized(), since such an action has no service key.
    if (text.titleIsWhole) return text.title;
    const std::string pattern = localized(text.serviceKey);
    return text.titleFillsService ? fill(pattern, {text.title}) : pattern;
}

// Null when there is no model yet or the model does not hold the user; callers choose their own
// fallback.
std::shared_ptr<SVUser> findUser(int32_t userId) {
    auto model = ChatEngine::model();
    return model ? model->findUser(userId) : nullptr;
}

// Unknown users show as the empty name.
std::string fullNameOf(int32_t userId) {
    auto model = ChatEngine::model();
    auto user = model ? model->findUser(userId) : nullptr;
    return user ? model->fullName(*user) : std::string();
}

std::string dialogNameOf(const SVUser& user) {
    auto model = ChatEngine::model();
    return model ? model->dialogFullName(user) : std::string();
}

// The range returned by appendString is what limits the font and the profile link to this name;
// the runs added before and after it keep their own look.
void appendLinkedName(OVMutableAttributedString& text, int32_t userId, const plat::Font& font) {
    auto range = text.appendString(fullNameOf(userId), textruns::rgb(29, 29, 29));
    text.setFont(font, range);
    text.setLink(ChatInAppLinks::userProfile(userId), range);
}

void appendRun(OVMutableAttributedString& text, const std::string& run, const plat::Color& color,
               const plat::Font& font) {
    auto range = text.appendString(run, color);
    text.setFont(font, range);
}

// Strips ASCII blanks from both ends and leaves inner ones alone. For "  hi \n" the first kept
// index is 2 and the last is 3, so substr(2, 2) gives "hi".
std::string trimWhiteSpace(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    // A text of blanks alone has no first character to keep, and substr would throw if given npos
    // as its start.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::shared_ptr<OVMutableAttributedString> rowLine() {
    auto text = std::make_shared<OVMutableAttributedString>();
    // The greys named here, 155 and 51, are those conversationLastText draws its bodies and
    // prefixes with. A row run in a new colour needs a pairing of its own here if it is to change
    // on selection.
    text->setSelectionColor(textruns::rgb(203, 225, 241), grey(155));
    text->setSelectionColor(plat::Color::white(1), grey(51));
    return text;
}

// Called after the last append, because the alignment is applied to the whole text.
std::shared_ptr<OVMutableAttributedString> finishRow(std::shared_ptr<OVMutableAttributedString> text) {
    textruns::alignWhole(*text, plat::TextAlignment::Left);
    return text;
}

// The one line a secret chat's key state stands for, when it stands for one.
std::optional<std::string> secretChatLine(const TL_conversation& conversation) {
    // Without a secret chat, a model or a known state there is no line, and the caller goes on to
    // show the last message.
    auto secret = encryptedChat(conversation);
    auto model = ChatEngine::model();
    if (!secret || !model) return std::nullopt;
    const auto state = model->secretChatState(secret->n_id);
    if (!state) return std::nullopt;
    auto user = peerUser(*secret);
    const std::string firstName = user ? user->first_name : std::string();
    if (*state == 2) return localized("MessageAction.Secret.CancelledSecretChat");
    if (*state == 0) return fill(localized("MessageAction.Secret.WaitingToGetOnline"), {firstName});
    // State 1 yields a line just while top_message is -1; after that the row shows the message
    // itself. The admin of the chat reads that the other user joined, the other side reads that
    // the chat was created.
    if (*state == 1 && conversation.top_message == -1) {
        const bool mine = secret->admin_id == ChatEngine::ownUserId();
        return fill(localized(mine ? "MessageAction.Secret.UserJoined" : "MessageAction.Secret.CreatedSecretChat"),
                    {firstName});
    }
    return std::nullopt;
}

// Packed as 0xRRGGBB and split into channels in colorForUserId.
constexpr std::array<uint32_t, 6> kUserColors = {0xe76568, 0xe88f4e, 0x49ae5a, 0x3991c7, 0x606ce5, 0xa663d0};

std::mutex& colorCacheMutex() {
    // Allocated once and not destroyed, so the mutex and the cache below stay usable while other
    // static objects are torn down at exit.
    static auto* mutex = new std::mutex();
    return *mutex;
}

std::unordered_map<int32_t, int32_t>& cacheColorIds() {
    static auto* cache = new std::unordered_map<int32_t, int32_t>();
    return *cache;
}

// Derives a stable number from 0 to 7 out of the user id and ChatEngine::callId(). The id also
// picks which digest byte counts: for 21, 21 % 16 is 5, so the digits at 10 and 11 are read, and
// if they are "c7" the byte is 199 and the result 199 % 8 = 7.
int32_t digestIndex(int32_t userId) {
    const std::string text = chattext::cutToUtf16Units(std::to_string(userId) + ChatEngine::callId(), 15);
    const std::string digest = md5(text);  // 32 hexadecimal digits
    // The remainder is taken before abs, so the value lies within -15 to 15 and abs cannot
    // overflow, even for the smallest int32_t. The largest position, 15, reads digits 30 and 31,
    // the last two.
    const int position = std::abs(userId % 16);
    const int byte = std::stoi(digest.substr(static_cast<size_t>(position) * 2, 2), nullptr, 16);
    return byte % 8;
}

// Picks one of eight numbered images, counted from 1: user 10 in the series "DialogListAvatar"
// gives 10 % 8 + 1 = 3, so "DialogListAvatar3". Widening to long long first keeps the absolute
// value defined for the smallest int32_t.
std::string avatarName(const char* series, int32_t userId) {
    return series + std::to_string(std::llabs(static_cast<long long>(userId)) % 8 + 1);
}

}  // namespace

// Builds the unformatted line. An encrypted chat action returns its title as it is, without the
// actor's name; nullopt means there is no text for this action.
std::optional<std::string> MessagesUtils::serviceMessage(const SVMessage& message, const SVMessageAction* action) {
    auto text = actionText(message, action);
    if (!text) return std::nullopt;
    if (text->titleIsWhole) return text->title;
    // The order is fixed: actor, then second user, then title. The localized patterns are filled
    // from this list, so a change of order here changes which name lands where.
    std::vector<std::string> arguments = {fullNameOf(message.from_id)};
    if (text->secondUser) arguments.push_back(fullNameOf(*text->secondUser));
    if (text->titleInPlain) arguments.push_back(text->title);
    return fill(localized(text->plainKey), arguments);
}

// Builds actor, action text, second user and quoted title as separate runs, so that the names
// alone carry links and the medium font. The result is not null: for an unknown or null action it
// holds just the actor's linked name.
std::shared_ptr<OVMutableAttributedString> MessagesUtils::serviceAttributedMessage(const SVMessage& message,
                                                                                   const SVMessageAction* action) {
    const plat::Font medium = plat::Font::named("HelveticaNeue-Medium", 11.5);
    const plat::Font regular = plat::Font::named("HelveticaNeue", 11.5);
    auto result = std::make_shared<OVMutableAttributedString>();
    appendLinkedName(*result, message.from_id, medium);
    auto text = actionText(message, action);
    if (!text) return result;
    // The blanks on both sides keep the action text apart from the names, which are appended
    // without any.
    appendRun(*result, " " + serviceActionText(*text) + " ", grey(174), regular);
    if (text->secondUser) appendLinkedName(*result, *text->secondUser, medium);
    if (text->titleQuoted) appendRun(*result, "\"" + text->title + "\"", grey(174), medium);
    return result;
}

// A dynamic_cast of a null pointer gives null, so a message without media falls through to the
// unsupported text just as an unlisted media kind does.
std::string MessagesUtils::mediaMessage(const SVMessage& message) {
    const SVMessageMedia* media = message.media.get();
    const char* key = "ChatMedia.Unsupported";
    if (dynamic_cast<const TL_messageMediaPhoto*>(media))
        key = "ChatMedia.Photo";
    else if (dynamic_cast<const TL_messageMediaContact*>(media))
        key = "ChatMedia.Contact";
    else if (dynamic_cast<const TL_messageMediaVideo*>(media))
        key = "ChatMedia.Video";
    else if (dynamic_cast<const TL_messageMediaGeo*>(media))
        key = "ChatMedia.Location";
    else if (dynamic_cast<const TL_messageMediaAudio*>(media))
        key = "ChatMedia.Audio";
    else if (dynamic_cast<const TL_messageMediaDocument*>(media))
        key = "ChatMedia.File";
    return localized(key);
}

namespace {

struct Period {
    // Inclusive upper bound in seconds.
    int32_t upTo;
    const char* lifetimeKey;
    const char* shortKey;
};

// Must stay in ascending order of upTo, since periodFor takes the first row that is large enough.
constexpr std::array<Period, 6> kPeriods = {{
    {2, "Notification.MessageLifetime2s", "Secret.SelfDestruct.2s"},
    {5, "Notification.MessageLifetime5s", "Secret.SelfDestruct.5s"},
    {60, "Notification.MessageLifetime1m", "Secret.SelfDestruct.1m"},
    {3600, "Notification.MessageLifetime1h", "Secret.SelfDestruct.1h"},
    {86400, "Notification.MessageLifetime1d", "Secret.SelfDestruct.1d"},
    {604800, "Notification.MessageLifetime1w", "Secret.SelfDestruct.1w"},
}};

// Rounds up to the next listed period: 5 gives the 5s row, 6 and 60 both give 1m, and 604801 gives
// null. Zero and negative values also match the first row, so callers sort out their special
// values beforehand.
const Period* periodFor(int32_t seconds) {
    for (const auto& period : kPeriods) {
        if (seconds <= period.upTo) return &period;
    }
    return nullptr;
}

}  // namespace

std::string MessagesUtils::selfDestructTimer(int32_t seconds) {
    if (seconds == 0) return localized("SelfDestruction.DisableTimer");
    const Period* period = periodFor(seconds);
    // Longer than a week: the raw number of seconds goes into the text.
    if (!period) return fill(localized("SelfDestruction.SetRandomTimer"), {std::to_string(seconds)});
    return fill(localized("SelfDestruction.SetTimer"), {localized(period->lifetimeKey)});
}

std::string MessagesUtils::shortTTL(int32_t seconds) {
    // Tested before periodFor, which would answer both values with the 2s row.
    if (seconds == 0 || seconds == -1) return localized("Secret.SelfDestruct.Off");
    const Period* period = periodFor(seconds);
    if (!period) return std::to_string(seconds) + " s";
    return localized(period->shortKey);
}

// The row shows one line: a line feed becomes a blank, as in the schema
// line below, or a shared contact's "name\nnumber" ran together.
std::shared_ptr<OVMutableAttributedString> MessagesUtils::conversationLastText1(const std::optional<std::string>& text,
                                                                                const TL_conversation*) {
    auto line = rowLine();
    std::string body = text.value_or(std::string());
    for (char& c : body)
        if (c == '\n') c = ' ';
    // An absent text and an empty one both come out as an empty line and differ just in the colour
    // passed.
    line->appendString(body, text ? grey(155) : grey(161));
    return finishRow(line);
}

// Picks the row's text by precedence: a secret chat's state line, then an empty row when there is
// no message, then the service action, the media label or the message text.
std::shared_ptr<OVMutableAttributedString> MessagesUtils::conversationLastText(
    const std::shared_ptr<SVMessage>& message, const std::shared_ptr<TL_conversation>& conversation) {
    auto line = rowLine();
    if (conversation && type(*conversation) == dialog_type::kSecret) {
        if (auto secret = secretChatLine(*conversation)) {
            line->appendString(*secret, grey(155));
            return line;
        }
    }
    if (!message) {
        line->appendString(std::string(), grey(161));
        return finishRow(line);
    }
    auto own = dialog(message);
    // The type comes from the message's own dialog and not from the conversation passed in; a
    // message without a dialog is treated as one from a user chat, so it gets no sender prefix.
    const int32_t ownType = own ? type(*own) : dialog_type::kUser;
    auto sender = findUser(message->from_id);
    std::optional<std::string> prefix;
    if (message->n_out) {
        prefix = fill("%@: ", {localized("Profile.You")});
    } else if (!message->action && ownType == dialog_type::kChat) {
        // In a group an incoming message is led by its sender; with an unknown sender the colon
        // and blank remain.
        prefix = (sender ? dialogNameOf(*sender) : std::string()) + ": ";
    }
    std::string body;
    std::shared_ptr<SVUser> secondUser;
    const bool service = message->action != nullptr;
    if (service) {
        if (ownType != dialog_type::kSecret) {
            // Replaces the "You: " set above, since a service line reads as a sentence with the
            // sender's name as its subject. Secret chats skip this and keep whatever prefix was
            // set.
            prefix = sender ? dialogNameOf(*sender) : localized("MessageAction.Service.LeaveChat");
        }
        auto text = actionText(*message, message->action.get());
        // The leading blank separates the action from the name before it. The second user is
        // appended after the body, which gives the order actor, action, second user.
        body = fill(" %@", {text ? serviceActionText(*text) : std::string()});
        if (text && text->secondUser) secondUser = findUser(*text->secondUser);
    } else if (message->media && !dynamic_cast<const TL_messageMediaEmpty*>(message->media.get())) {
        body = mediaMessage(*message);
    } else {
        // Trimmed before line feeds are replaced, so "\nhi\nyou\n" becomes "hi you" with no blanks
        // left at its ends.
        body = trimWhiteSpace(message->message);
    }
    for (char& c : body) {
        if (c == '\n') c = ' ';
    }
    if (prefix) line->appendString(*prefix, service ? grey(155) : grey(51));
    line->appendString(body, grey(155));
    if (secondUser) line->appendString(fill(" %@", {dialogNameOf(*secondUser)}), grey(155));
    return finishRow(line);
}

std::string MessagesUtils::dialogPhotoNameForUid(int32_t userId) { return avatarName("DialogListAvatar", userId); }
std::string MessagesUtils::messagePhotoNameForUid(int32_t userId) { return avatarName("ConversationAvatar", userId); }
plat::ImagePtr MessagesUtils::dialogPhotoForUid(int32_t userId) { return imageNamed(dialogPhotoNameForUid(userId)); }
plat::ImagePtr MessagesUtils::messagePhotoForUid(int32_t userId) { return imageNamed(messagePhotoNameForUid(userId)); }

// Returns the cached index, or works it out and keeps it for the life of the process, so a later
// change of callId() does not recolour a user already seen. User -1 has the index -1 and no
// digest.
int32_t MessagesUtils::colorIndexForUserId(int32_t userId) {
    {
        std::lock_guard lock(colorCacheMutex());
        auto found = cacheColorIds().find(userId);
        if (found != cacheColorIds().end()) return found->second;
    }
    const int32_t index = userId == -1 ? -1 : digestIndex(userId);
    std::lock_guard lock(colorCacheMutex());
    // The digest is computed without the lock, so two threads may both get here for one user.
    // emplace keeps the entry that came first, and both return that one.
    return cacheColorIds().emplace(userId, index).first->second;
}

plat::Color MessagesUtils::colorForUserId(int32_t userId) {
    // The cast makes the index usable for a remainder: 7 gives 7 % 6 = 1, and -1 becomes
    // 4294967295, whose remainder 3 picks the fourth colour.
    const uint32_t rgb = kUserColors[static_cast<uint32_t>(colorIndexForUserId(userId)) % kUserColors.size()];
    return plat::Color::rgb255((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

}  // namespace lumoro
