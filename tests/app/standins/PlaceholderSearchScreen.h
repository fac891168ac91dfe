#pragma once
// The search results screen until the dialog list brings it: it keeps every
// text it was asked to search for.

#include <string>
#include <vector>

#include "app/screens/SearchScreen.h"

namespace lumoro {

class PlaceholderSearchScreen : public SearchScreen {
public:
    using SearchScreen::SearchScreen;
    void searchByString(const std::string& text) override { searches.push_back(text); }
    std::vector<std::string> searches;
};

}  // namespace lumoro
