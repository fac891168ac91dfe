#include "chat/engine/UserStatusTexts.h"

#include <optional>
#include <string>

#include "ChatText.h"
#include "chat/engine/UserDisplayTexts.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {

const plat::Color kOnlineBlue = plat::Color::rgb255(29, 128, 204);

struct StatusLook {
    plat::Color otherColor;
    plat::Font font;
    bool centred = false;
};

StatusText statusText(const std::shared_ptr<SVUser>& user, const StatusLook& look) {
    const std::string seen = lastSeen(user);
    plat::TextStyle style;
    style.font = look.font;
    style.foregroundColor = seen == chattext::localized("Account.Online") ? kOnlineBlue : look.otherColor;
    if (look.centred) style.alignment = int(plat::TextAlignment::Center);
    return std::make_shared<OVMutableAttributedString>(plat::AttributedString(seen, style));
}

}  // namespace

StatusText statusForMessagesHeaderView(const std::shared_ptr<SVUser>& user) {
    return statusText(user, {plat::Color::rgb255(169, 169, 169), plat::Font::named("HelveticaNeue", 12), true});
}

StatusText statusForUserInfoView(const std::shared_ptr<SVUser>& user) {
    return statusText(user, {plat::Color::rgb255(161, 161, 161), plat::Font::named("Helvetica-Light", 13)});
}

StatusText statusForSearchTableView(const std::shared_ptr<SVUser>& user) {
    const plat::Color grey = plat::Color::rgb255(155, 155, 155);
    auto text = statusText(user, {grey, plat::Font::named("HelveticaNeue", 13)});
    text->setSelectionColor(plat::Color::rgb255(255, 255, 255), kOnlineBlue);
    text->setSelectionColor(plat::Color::rgb255(255, 255, 254), grey);
    return text;
}

StatusText statusForGroupInfo(const std::shared_ptr<SVUser>& user) {
    const plat::Color grey = plat::Color::rgb255(174, 174, 174);
    auto text = statusText(user, {grey, plat::Font::named("HelveticaNeue", 12.5)});
    text->setSelectionColor(plat::Color::rgb255(174, 174, 174, 0.5), grey);
    text->setSelectionColor(plat::Color::rgb255(51, 149, 204, 0.5), kOnlineBlue);
    return text;
}

}  // namespace lumoro
