#pragma once
// The row items of the search list as its cells read them: a result (a
// directory user or a chat message) with its prepared texts, a section
// header with its count, a "more" row and the loading row. A result makes
// its title with the item and a found message its status line and date when
// its row first shows, each once, with the first match of the search text
// coloured and the colour pairs of the selected row registered.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chat/ui/search/SearchMessage.h"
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
    // Characters kept in front of a match that starts further in.
    static constexpr int64_t kLeadBeforeMatch = 8;

    SearchItem();
    // A directory user: the title is its name with the match coloured.
    static std::shared_ptr<SearchItem> initWithUserItem1(std::shared_ptr<lumDirectoryUser> user,
                                                         const std::string& name, const std::string& searchString);
    static std::shared_ptr<SearchItem> initWithUserItem1(const std::shared_ptr<lumDirectoryUser>& user,
                                                         const std::string& searchString);
    // A found message: the title names the chat or the other party, the
    // status is the text (cut before a late match, after the sender prefix).
    static std::shared_ptr<SearchItem> initWithMessageItem(const SearchMessage& message,
                                                           const std::string& searchString);
    static std::shared_ptr<SearchItem> initWithMessageItem(SearchMessage&& message, const std::string& searchString);

    int32_t type = UserResult;
    std::shared_ptr<TL_conversation> dialog;
    // The dialog's kind and the objects its title names (see SearchMessage).
    int32_t dialogType = 0;
    std::shared_ptr<SVChat> chat;
    std::shared_ptr<SVUser> user;
    std::shared_ptr<TL_broadcast> broadcast;
    std::optional<SearchMessage> message;
    std::shared_ptr<lumDirectoryUser> lumUser;
    // The title is made with the item; a found message's status line and
    // date are made the first time they are asked for (its row shows), not
    // for every result of a page. Either may be given by hand instead.
    std::shared_ptr<OVMutableAttributedString> title, status, date;
    plat::Size dateSize;
    const std::shared_ptr<OVMutableAttributedString>& statusText();
    const std::shared_ptr<OVMutableAttributedString>& dateText();
    // The font the date is drawn and measured in.
    static plat::Font dateFont();

    uint64_t hash() override;
    // The identity of an item of this class naming `key` ("message_%d", "user_<id>").
    static uint64_t hashOf(const std::string& key);

private:
    static void appendStatusLine(const SearchMessage& message, const std::string& searchString,
                                 OVMutableAttributedString& status);

    std::string searchString_;
};

class SearchSeparatorItem : public OVRowItem {
public:
    SearchSeparatorItem(std::string oneName, std::string pluralName)
        : oneName(std::move(oneName)), pluralName(std::move(pluralName)) {}
    // -1: the section is still loading.
    int32_t itemCount = 0;
    std::string oneName, pluralName;
    // Headers with the same singular name share it.
    uint64_t hash() override;
};

class SearchLoadMoreItem : public OVRowItem {
public:
    int32_t num = 0;
    std::function<void()> clickBlock;
    // Unique to the item.
    uint64_t hash() override;
};

class SearchLoaderItem : public OVRowItem {
public:
    // Unique to the item: removing one loader never removes another.
    uint64_t hash() override;
};

// The status line's text after the cut before a match that starts past
// `kLeadBeforeMatch` (UTF-16 units): "..." and then the text from the first
// space among the 8 characters before the match, never inside a character.
// `match` moves with the text; answers the number of units removed.
int64_t cutBeforeMatch(std::u16string& text, plat::TextRange& match);

}  // namespace lumoro
