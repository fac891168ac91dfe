/*
 * Derives the kind, titles and member-count lines of a group chat. The kind and two of the titles
 * are attached to the chat object through AttachedValues, so they go with that object and not with
 * its id. type computes the kind on first use and then returns the kept value; the title getters
 * only read what dialogTitle and titleForMessage have attached. The search and header status lines
 * share memberLine and differ in colours, font size and alignment.
 */
#include "chat/engine/ChatCategory.h"

#include <cstdlib>

#include "AttachedValues.h"
#include "ChatText.h"
#include "TextRuns.h"
#include "chat/engine/ChatEngine.h"

namespace lumoro {

using textruns::grey;

int32_t type(const std::shared_ptr<SVChat>& chat) {
    if (!chat) return chat_type::kNormal;
    // A kept kind wins over the object's class, which lets setType give a chat another kind than
    // its class implies; rebuildType goes back to the class.
    if (auto kept = AttachedValues::shared().value<int32_t>(chat, AttachedKey::DType)) return *kept;
    return rebuildType(chat);
}

// Overwrites a kept kind. Classes other than the two tested count as normal.
int32_t rebuildType(const std::shared_ptr<SVChat>& chat) {
    if (!chat) return chat_type::kNormal;
    int32_t kind = chat_type::kNormal;
    if (dynamic_cast<const TL_chatForbidden*>(chat.get()))
        kind = chat_type::kForbidden;
    else if (dynamic_cast<const TL_chatEmpty*>(chat.get()))
        kind = chat_type::kEmpty;
    setType(chat, kind);
    return kind;
}

void setType(const std::shared_ptr<SVChat>& chat, int32_t kind) {
    AttachedValues::shared().set(chat, AttachedKey::DType, kind);
}

std::shared_ptr<TL_conversation> dialog(const SVChat& chat) {
    auto model = ChatEngine::model();
    // Dialogs of chats are looked up under a negative id. Taking the absolute value first makes
    // the sign of n_id irrelevant: 42 and -42 both look up -42.
    return model ? model->find(-std::abs(chat.n_id)) : nullptr;
}

// The limit counts UTF-16 units and a surrogate pair isn't split, so the result may end one unit
// short of it.
std::string cropTitle(const SVChat& chat) { return chattext::cutToUtf16Units(chat.title, kChatTitleLength); }

std::shared_ptr<OVMutableAttributedString> dialogTitle(const std::shared_ptr<SVChat>& chat) {
    if (!chat) return nullptr;
    auto text = textruns::dialogRowTitle(cropTitle(*chat), grey(51));
    AttachedValues::shared().set(chat, AttachedKey::DialogTitle, text);
    return text;
}

std::shared_ptr<OVMutableAttributedString> titleForMessage(const std::shared_ptr<SVChat>& chat) {
    if (!chat) return nullptr;
    auto text = textruns::titleBarTitle(cropTitle(*chat));
    AttachedValues::shared().set(chat, AttachedKey::TitleForMessage, text);
    return text;
}

std::shared_ptr<OVMutableAttributedString> titleForChatInfo(const SVChat& chat) {
    auto text = std::make_shared<OVMutableAttributedString>();
    text->appendString(cropTitle(chat));
    return text;
}

std::shared_ptr<OVMutableAttributedString> getDIALOGTITLE(const std::shared_ptr<SVChat>& chat) {
    return AttachedValues::shared().text(chat, AttachedKey::DialogTitle);
}

std::shared_ptr<OVMutableAttributedString> getTITLEFORMESSAGE(const std::shared_ptr<SVChat>& chat) {
    return AttachedValues::shared().text(chat, AttachedKey::TitleForMessage);
}

namespace {

std::string memberCount(const SVChat& chat) {
    const int32_t count = chat.participants_count;
    const std::string word = chattext::localized(count < 2 ? "Conversation.Member" : "Conversation.Members");
    return std::to_string(count) + " " + word;
}

// -1 means no model is installed; memberLine treats it like 0 and leaves the online part out.
int32_t onlineCount(const SVChat& chat) {
    auto model = ChatEngine::model();
    return model ? model->getOnlineCount(chat.n_id) : -1;
}

// "n members", then ", o online" when some are known to be online.
std::shared_ptr<OVMutableAttributedString> memberLine(const SVChat& chat, const plat::Color& countColor,
                                                      const plat::Color& onlineColor) {
    auto text = std::make_shared<OVMutableAttributedString>();
    text->appendString(memberCount(chat), countColor);
    const int32_t online = onlineCount(chat);
    if (online > 0) {
        text->appendString(std::string(", "), countColor);
        text->appendString(std::to_string(online) + " " + chattext::localized("Account.Online"), onlineColor);
    }
    return text;
}

}  // namespace

std::shared_ptr<OVMutableAttributedString> statusForSearchTableView(const SVChat& chat) {
    auto text = memberLine(chat, grey(155), grey(155));
    text->setSelectionColor(plat::Color::white(1), textruns::rgb(29, 128, 204));
    text->setSelectionColor(textruns::rgb(255, 255, 254), grey(155));
    // Applied once the line is complete, so that the online part gets the font as well.
    text->setFont(plat::Font::named("HelveticaNeue", 13), textruns::whole(*text));
    return text;
}

std::shared_ptr<OVMutableAttributedString> statusForMessagesHeaderView(const SVChat& chat) {
    auto text = memberLine(chat, grey(169), grey(155));
    text->setFont(plat::Font::named("HelveticaNeue", 12), textruns::whole(*text));
    textruns::alignWhole(*text, plat::TextAlignment::Center);
    return text;
}

std::shared_ptr<OVMutableAttributedString> statusAttributedString(const SVChat&) {
    auto text = std::make_shared<OVMutableAttributedString>();
    text->appendString(std::string("string"));
    return text;
}

}  // namespace lumoro
