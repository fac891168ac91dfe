#pragma once
// Where the search reads found messages from: pages of at most 50, newest
// first, from an offset; the answer comes on the main queue with the count
// of the page. A failed read answers an empty page, which ends the paging.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/ui/search/SearchMessage.h"

namespace lumoro {

class SearchMessageSource {
public:
    static constexpr int32_t kPageSize = 50;
    using Answer = std::function<void(int32_t count, std::vector<SearchMessage> page)>;

    virtual ~SearchMessageSource() = default;
    virtual void searchMessages(const std::string& text, int32_t offset, Answer answer) = 0;
};

}  // namespace lumoro
