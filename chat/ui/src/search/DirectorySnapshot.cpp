#include "chat/ui/search/DirectorySnapshot.h"

#include <algorithm>

#include "directory/model/lumCompanyDirectory.h"
#include "directory/model/lumDirectoryUser.h"
#include "platform/ui/AttributedString.h"
#include "uikit/text/TextSearch.h"

namespace lumoro {

namespace {
std::u16string folded(const std::optional<std::string>& text) {
    return text ? foldCase(plat::AttributedString::fromUtf8(*text)) : std::u16string();
}
bool holds(const std::u16string& field, const std::u16string& part) {
    return !part.empty() && field.find(part) != std::u16string::npos;
}
}  // namespace

std::shared_ptr<const DirectorySnapshot> DirectorySnapshot::of(const lumCompanyDirectory* directory) {
    auto snapshot = std::make_shared<DirectorySnapshot>();
    if (!directory || !directory->users) return snapshot;
    snapshot->entries_.reserve(directory->users->size());
    for (const auto& user : *directory->users) {
        if (!user) continue;
        Entry entry;
        entry.user = user;
        entry.name = user->getName();
        entry.firstname = folded(user->firstname);
        entry.lastname = folded(user->lastname);
        entry.ext = folded(user->ext);
        entry.displayname = folded(user->displayname);
        entry.userId = folded(user->lumUserId_);
        snapshot->entries_.push_back(std::move(entry));
    }
    std::stable_sort(snapshot->entries_.begin(), snapshot->entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.firstname < b.firstname; });
    return snapshot;
}

std::vector<size_t> DirectorySnapshot::filter(const std::string& text) const {
    std::vector<size_t> found;
    const std::u16string typed = plat::AttributedString::fromUtf8(text);
    const std::u16string plain = foldCase(typed);
    if (plain.empty()) return found;
    // A form the transform left as typed is looked for once, as the text.
    std::u16string cyrillic = foldCase(transliterate(typed, "Latin-Cyrillic"));
    std::u16string latin = foldCase(transliterate(typed, "Cyrillic-Latin"));
    if (cyrillic == plain) cyrillic.clear();
    if (latin == plain || latin == cyrillic) latin.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const bool match = holds(e.firstname, plain) || holds(e.lastname, plain) || holds(e.ext, plain) ||
                           holds(e.displayname, plain) || holds(e.userId, plain) || holds(e.firstname, cyrillic) ||
                           holds(e.userId, cyrillic) || holds(e.firstname, latin) || holds(e.userId, latin);
        if (match) found.push_back(i);
    }
    return found;
}

}  // namespace lumoro
