#pragma once
// What a list column needs of the global search results screen.

#include <string>

#include "uikit/screens/OVViewController.h"

namespace lumoro {

class SearchScreen : public OVViewController {
public:
    using OVViewController::OVViewController;
    virtual void searchByString(const std::string& text) = 0;
};

}  // namespace lumoro
