#include "app/ChatSearchScreen.h"

namespace lumoro {

ChatSearchScreen::ChatSearchScreen(plat::Rect frame, SearchLinks links)
    : SearchScreen(frame), screen_(OVViewController::make<SearchViewController>(frame, std::move(links))) {}

void ChatSearchScreen::loadView() { setView(screen_->view()); }

}  // namespace lumoro
