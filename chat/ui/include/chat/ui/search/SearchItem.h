#pragma once
// The row items of the search list as its cells read them: a result (a
// directory user or a chat message) with its prepared texts, a section
// header with its count, a "more" row and the loading row.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "schema/Schema.h"
#include "uikit/lists/OVRowItem.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

class lumDirectoryUser;

class SearchItem : public OVRowItem {
public:
    // `type`: 0 a dialog or group chat, 1 a directory user, 2 a chat message.
    enum Kind : int32_t { DialogResult = 0, UserResult = 1, MessageResult = 2 };

    int32_t type = UserResult;
    std::shared_ptr<TL_conversation> dialog;
    std::shared_ptr<lumDirectoryUser> lumUser;
    std::shared_ptr<OVMutableAttributedString> title, status, date;
    plat::Size dateSize;

    uint64_t hash() override;
};

class SearchSeparatorItem : public OVRowItem {
public:
    SearchSeparatorItem(std::string oneName, std::string pluralName)
        : oneName(std::move(oneName)), pluralName(std::move(pluralName)) {}
    // -1: the section is still loading.
    int32_t itemCount = 0;
    std::string oneName, pluralName;
    uint64_t hash() override { return reinterpret_cast<uintptr_t>(this); }
};

class SearchLoadMoreItem : public OVRowItem {
public:
    int32_t num = 0;
    std::function<void()> clickBlock;
    uint64_t hash() override { return reinterpret_cast<uintptr_t>(this); }
};

class SearchLoaderItem : public OVRowItem {
public:
    uint64_t hash() override { return reinterpret_cast<uintptr_t>(this); }
};

}  // namespace lumoro
