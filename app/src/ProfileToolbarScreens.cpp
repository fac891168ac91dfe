/*
 * Builds the toolbar's popover with the own profile and connects it to the cards, the store and
 * the REST interface. Other kinds of popover get null. The links hold plain pointers to the three,
 * which must therefore outlive the popover.
 */
#include "app/ProfileToolbarScreens.h"

#include "app/OwnNames.h"
#include "app/ToolbarPopoverHost.h"
#include "bizcard/businessCardUtils.h"
#include "directory/model/lumDirectoryUser.h"
#include "directory/ui/UserInfoview.h"
#include "store/sqlBase.h"

namespace lumoro {

OVViewControllerPtr ProfileToolbarScreens::toolbarScreen(ToolbarPopoverKind kind, plat::Rect frame) {
    if (kind != ToolbarPopoverKind::UserInfo) return nullptr;
    // The links are needed before the host exists, so they share a box that is filled after make.
    // It holds the host weakly, since the host's builder keeps the links and would otherwise keep
    // itself alive.
    auto host = std::make_shared<std::weak_ptr<ToolbarPopoverHost>>();
    businessCardUtils* cards = &cards_;
    sqlBase* store = &store_;
    OwnProfileLinks links;
    links.ownRecord = [cards] { return std::dynamic_pointer_cast<const lumDirectoryUser>(cards->mLumoroUserInfo()); };
    links.applyOwnRecord = [cards](std::shared_ptr<lumDirectoryUser> record) {
        if (!record) return;
        // Comes first: applyOwnNames copies the record held by the cards, so the other fields of
        // the new record survive only if it is already in place.
        cards->setMLumoroUserInfo(record);
        applyOwnNames(*cards, record->firstname.value_or(""), record->lastname.value_or(""));
    };
    links.callId = [store] { return store->mCallId().value_or(""); };
    links.refreshOwnRecord = [cards, store] { cards->refreshPbxLumoroUserInfo(store->mCallId().value_or(""), nullptr); };
    links.api = &api_;
    links.close = [host] {
        if (auto shown = host->lock()) shown->close();
    };
    auto made = OVViewController::make<ToolbarPopoverHost>(frame, [links](plat::Rect bounds) -> std::shared_ptr<OVView> {
        return OVView::make<UserInfoview>(bounds, links);
    });
    *host = made;
    return made;
}

}  // namespace lumoro
