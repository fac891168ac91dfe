#pragma once
// One search of the search screen, made for every non-empty text. Later
// steps apply only while this object is still the screen's current search.
// Main thread only: the stage queue gets copies of what it needs.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uikit/lists/OVRowItem.h"

namespace lumoro {

class SearchItem;

class SearchParams {
public:
    using Items = std::vector<std::shared_ptr<SearchItem>>;

    std::chrono::steady_clock::time_point startDate = std::chrono::steady_clock::now();
    std::string searchString;
    Items contacts;
    Items users;
    Items dialogs;
    Items messages;
    int32_t messages_offset = 0;
    int32_t messages_count = 0;
    int32_t local_offset = 0;
    int32_t remote_offset = 0;
    bool isStorageLoaded = false;
    bool isRemoteLoaded = false;
    bool isLoading = false;
    bool isFinishLoading = false;
    bool isNeedRemoteLoad = false;
};

using SearchParamsPtr = std::shared_ptr<SearchParams>;

}  // namespace lumoro
