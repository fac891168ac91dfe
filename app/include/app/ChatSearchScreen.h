#pragma once
// The left column's search results as the shell drives them, over the chat
// screens' `SearchViewController`: it shows that screen's view and hands it
// each text of the search field.

#include <memory>

#include "app/screens/SearchScreen.h"
#include "chat/ui/search/SearchViewController.h"

namespace lumoro {

class ChatSearchScreen : public SearchScreen {
public:
    ChatSearchScreen(plat::Rect frame, SearchLinks links);
    void loadView() override;
    void searchByString(const std::string& text) override { screen_->searchByString(text); }
    void viewDidAppear(bool animated) override { screen_->viewDidAppear(animated); }
    void viewDidDisappear(bool animated) override { screen_->viewDidDisappear(animated); }
    const std::shared_ptr<SearchViewController>& screen() const { return screen_; }

private:
    std::shared_ptr<SearchViewController> screen_;
};

}  // namespace lumoro
