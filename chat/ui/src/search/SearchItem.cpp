/*
 * Makes the rows of the search list: results with coloured texts, and the header, "more" and
 * loading rows, with the hashes the table finds them by. A user row gets its whole title, match
 * coloured, when it is made. A message row gets only its title then, and keeps the message and the
 * searched text, from which the status line and the date are built the first time a cell asks for
 * them. The status line is shortened ahead of the match before it is split into coloured runs, so
 * the match position must move along with the cut.
 */
#include "chat/ui/search/SearchItem.h"

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <utility>

#include "directory/model/lumDirectoryUser.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/SVDateUtils.h"

namespace lumoro {

namespace {

// Takes the colour as 0xRRGGBB: 0x1D80CC gives red 29, green 128 and blue 204.
plat::Color rgb(int value) { return plat::Color::rgb255((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

const plat::Color kTitle = rgb(0x222222), kMatch = rgb(0x1D80CC), kText = rgb(0x9B9B9B), kSender = rgb(0x333333),
                  kDate = rgb(0xAEAEAE);

std::string addressText(const void* item) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", item);
    return text;
}

bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Only the first placeholder is replaced, and a format without one comes back unchanged.
std::string replaceFirst(std::string format, const std::string& placeholder, const std::string& value) {
    const size_t at = format.find(placeholder);
    if (at != std::string::npos) format.replace(at, placeholder.size(), value);
    return format;
}

// The colour pairs of one kind of text, the same for every result: made
// once and copied into each text.
class Palette {
public:
    Palette(std::initializer_list<std::pair<plat::Color, plat::Color>> selectedForNormal) {
        OVMutableAttributedString made;
        for (const auto& [selected, normal] : selectedForNormal) made.setSelectionColor(selected, normal);
        normal_ = made.normalColors();
        selected_ = made.selectedColors();
    }
    void applyTo(OVMutableAttributedString& text) const {
        text.normalColors() = normal_;
        text.selectedColors() = selected_;
    }

private:
    ColorPairs normal_, selected_;
};

const Palette& titlePalette() {
    // Items are made on the stage queue as well as on the main one; a local static is initialised
    // once even when both reach it together.
    static const Palette palette{{plat::Color::white(1), kTitle}, {rgb(0xFFFFFA), kMatch}};
    return palette;
}
const Palette& statusPalette() {
    static const Palette palette{{plat::Color::white(1), kMatch}, {rgb(0xFFFFFD), kSender}, {rgb(0xFFFFFE), kText}};
    return palette;
}
const Palette& datePalette() {
    static const Palette palette{{rgb(0xCBE1F0), kDate}, {rgb(0xCBE1F1), rgb(0x333333)}, {rgb(0xCBE1F2), rgb(0x57A4E1)}};
    return palette;
}

}  // namespace

SearchItem::SearchItem() : title(std::make_shared<OVMutableAttributedString>()) { titlePalette().applyTo(*title); }

std::shared_ptr<SearchItem> SearchItem::initWithUserItem1(const std::shared_ptr<lumDirectoryUser>& user,
                                                          const std::string& searchString) {
    return initWithUserItem1(user, user ? user->getName() : std::string(), searchString);
}

// The name is an argument of its own so that a caller can pass one copied earlier, as the
// directory search does from its snapshot, instead of asking the user for it.
std::shared_ptr<SearchItem> SearchItem::initWithUserItem1(std::shared_ptr<lumDirectoryUser> user, const std::string& name,
                                                          const std::string& searchString) {
    auto item = std::make_shared<SearchItem>();
    item->type = UserResult;
    item->lumUser = std::move(user);
    item->title->appendString(name, kTitle);
    // Colours the match inside the title, so the name has to be appended first.
    OVMutableAttributedString::selectText(searchString, item->title.get(), kMatch);
    return item;
}

// Shortens a text whose match lies further in than kLeadBeforeMatch, cutting at the first space
// within that lead, or at its start when it has none. Were the lead 20 and the match at 50, units
// 30 to 49 would be looked at; a space at 34 makes the cut 34, "..." takes the place of those 34
// units, 31 is returned and the match moves to 19. A cut of 1 or 2 lengthens the text, so the
// result is then negative and the match moves right.
int64_t cutBeforeMatch(std::u16string& text, plat::TextRange& match) {
    if (match.location == plat::TextRange::kNotFound || match.location <= SearchItem::kLeadBeforeMatch) return 0;
    const int64_t lead = match.location - SearchItem::kLeadBeforeMatch;
    int64_t space = 0;
    for (int64_t k = 0; k < SearchItem::kLeadBeforeMatch; ++k)
        if (text[size_t(lead + k)] == u' ') {
            space = k;
            break;
        }
    int64_t cut = lead + space;
    // Never half a character: a pair cut in two keeps its first half too.
    if (cut > 0 && isLowSurrogate(text[size_t(cut)])) --cut;
    // The cut starts at 1 or more, so it is 0 here only when the text begins with a surrogate pair
    // that the step back kept whole.
    if (cut <= 0) return 0;
    text.replace(0, size_t(cut), u"...");
    const int64_t removed = cut - 3;
    match.location -= removed;
    return removed;
}

std::shared_ptr<SearchItem> SearchItem::initWithMessageItem(const SearchMessage& message, const std::string& searchString) {
    return initWithMessageItem(SearchMessage(message), searchString);
}

// Only what the list needs to place and open the row: the status line and
// the date wait for the row to show (statusText, dateText).
std::shared_ptr<SearchItem> SearchItem::initWithMessageItem(SearchMessage&& message, const std::string& searchString) {
    auto item = std::make_shared<SearchItem>();
    item->type = MessageResult;
    item->dialog = message.dialog;
    item->dialogType = message.dialogType;
    item->chat = message.chat;
    item->user = message.user;
    item->broadcast = message.broadcast;
    item->lumUser = message.lumUser;
    item->title->appendString(message.title, kTitle);
    // The move comes after the copies above, which read from the same object.
    item->message = std::move(message);
    item->searchString_ = searchString;
    return item;
}

const std::shared_ptr<OVMutableAttributedString>& SearchItem::statusText() {
    // Built once and kept. An item without a message still gets an empty text here, never null,
    // whereas dateText stays null for it.
    if (!status) {
        status = std::make_shared<OVMutableAttributedString>();
        statusPalette().applyTo(*status);
        if (message) appendStatusLine(*message, searchString_, *status);
    }
    return status;
}

// Drawn in the font it is measured in: the date field's.
const std::shared_ptr<OVMutableAttributedString>& SearchItem::dateText() {
    if (!date && message) {
        date = std::make_shared<OVMutableAttributedString>();
        datePalette().applyTo(*date);
        const auto range = date->appendString(SVDateUtils::stringForMessageListDate(message->date), kDate);
        date->setFont(dateFont(), range);
    }
    return date;
}

plat::Font SearchItem::dateFont() { return plat::Font::named("Helvetica-Light", 11); }

// Made run by run: the sender's prefix, the text before the match, the
// match and the rest, each appended once in its colour.
void SearchItem::appendStatusLine(const SearchMessage& message, const std::string& searchString,
                                  OVMutableAttributedString& status) {
    // Where the first match lies in the text, found as the kit colours it.
    std::u16string body = plat::AttributedString::fromUtf8(message.text);
    plat::TextRange match{plat::TextRange::kNotFound, 0};
    if (auto found = OVMutableAttributedString::findSelection(plat::AttributedString::fromUtf8(searchString), body))
        match = *found;
    // The returned length is not needed, since the match has already been moved to fit the
    // shortened body.
    cutBeforeMatch(body, match);

    if (message.group || message.fromOther || message.fromSelf) {
        const std::string name = message.fromSelf ? LocalizedStringTable::lookup("Profile.You") : message.senderName;
        status.appendString(replaceFirst("%@: ", "%@", name), kSender);
    }
    plat::TextStyle text, matched;
    text.foregroundColor = kText;
    matched.foregroundColor = kMatch;
    // With the body "see you there" and a match at 4 of length 3, the runs are "see ", "you" and "
    // there". Without a match, or with an empty one, the body is a single run.
    if (match.location != plat::TextRange::kNotFound && match.length > 0) {
        const size_t at = size_t(match.location), length = size_t(match.length);
        status.appendText(body.substr(0, at), text);
        status.appendText(body.substr(at, length), matched);
        status.appendText(body.substr(at + length), text);
    } else {
        status.appendText(body, text);
    }
}

uint64_t SearchItem::hashOf(const std::string& key) { return std::hash<std::string>{}(key); }

// The prefix keeps message 42 apart from a user whose number is 42. The message is tried first
// because a message row can carry a user as well; an item with neither hashes to 0.
uint64_t SearchItem::hash() {
    if (message) return hashOf("message_" + std::to_string(message->id));
    if (lumUser) return hashOf("user_" + lumUser->lumUserId());
    return 0;
}

uint64_t SearchSeparatorItem::hash() { return std::hash<std::string>{}("separator_" + oneName); }
// Nothing in a "more" or loading row names it, so its address does; the hash holds only as long as
// the same object is kept.
uint64_t SearchLoadMoreItem::hash() { return std::hash<std::string>{}("more_" + addressText(this)); }
uint64_t SearchLoaderItem::hash() { return std::hash<std::string>{}("loader_" + addressText(this)); }

}  // namespace lumoro
