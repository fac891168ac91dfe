/*
 * Keeps finished text layouts per thread so that equal requests share one immutable object. A
 * lookup goes by hash, then compares text, runs and sizes in full; a hit moves to the front of the
 * list, and a miss builds a layout and drops entries from the back until both the count and the
 * character limit hold. The list, the index and the character total describe the same entries and
 * must change together.
 */
#include "platform/ui/SharedTextLayouts.h"

#include <functional>
#include <list>
#include <string_view>
#include <unordered_map>

namespace plat {

namespace {

struct Kept {
    // Kept so that dropOldest can find the index entry without hashing the text again.
    size_t hash;
    std::shared_ptr<const TextLayout> layout;
};

// Most recently asked first; the index finds a text's entries by hash.
struct Layouts {
    std::list<Kept> order;
    // List iterators stay valid while other entries come, go or move, so the index can hold them.
    std::unordered_multimap<size_t, std::list<Kept>::iterator> byHash;
    size_t characters = 0;
};

Layouts& layouts() {
    thread_local Layouts kept;
    return kept;
}

bool sameRuns(const AttributedString& a, const AttributedString& b) {
    const auto& x = a.runs();
    const auto& y = b.runs();
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i].length != y[i].length || !(x[i].style == y[i].style)) return false;
    return true;
}

bool matches(const TextLayout& layout, const AttributedString& text, Size size, double padding) {
    return layout.containerSize() == size && layout.lineFragmentPadding() == padding &&
           layout.text().text() == text.text() && sameRuns(layout.text(), text);
}

// Takes in the number of runs but not their styles: texts differing only in style share a hash,
// and matches tells them apart.
size_t hashOf(const AttributedString& text, Size size, double padding) {
    size_t hash = std::hash<std::u16string_view>{}(text.text());
    for (double part : {size.width, size.height, padding, double(text.runs().size())})
        hash = hash * 1099511628211u ^ std::hash<double>{}(part);
    return hash;
}

// Needs a non-empty list. Several entries may share the hash, so the right one is found by its
// iterator, and the index entry goes before the list node it points to.
void dropOldest(Layouts& kept) {
    const auto oldest = std::prev(kept.order.end());
    auto [begin, end] = kept.byHash.equal_range(oldest->hash);
    for (auto it = begin; it != end; ++it)
        if (it->second == oldest) {
            kept.byHash.erase(it);
            break;
        }
    kept.characters -= size_t(oldest->layout->text().length());
    kept.order.erase(oldest);
}

}  // namespace

std::shared_ptr<const TextLayout> SharedTextLayouts::layout(const AttributedString& text, Size containerSize,
                                                            double lineFragmentPadding) {
    Layouts& kept = layouts();
    const size_t hash = hashOf(text, containerSize, lineFragmentPadding);
    auto [begin, end] = kept.byHash.equal_range(hash);
    for (auto it = begin; it != end; ++it) {
        if (!matches(*it->second->layout, text, containerSize, lineFragmentPadding)) continue;
        // Splicing relinks the node without copying it, so the iterator in the index still holds.
        kept.order.splice(kept.order.begin(), kept.order, it->second);
        return it->second->layout;
    }
    auto made = std::make_shared<const TextLayout>(text, containerSize, lineFragmentPadding);
    const size_t characters = size_t(text.length());
    // A text longer than all the room is not kept: it would push out every other.
    if (characters > kMostCharacters) return made;
    // The loop can end with an empty list, where the new text fits because longer ones returned
    // above. Callers still holding a dropped layout keep it alive through their shared pointer.
    while (!kept.order.empty() && (kept.order.size() >= kMostLayouts || kept.characters + characters > kMostCharacters))
        dropOldest(kept);
    kept.order.push_front({hash, made});
    kept.byHash.emplace(hash, kept.order.begin());
    kept.characters += characters;
    return made;
}

size_t SharedTextLayouts::count() { return layouts().order.size(); }

void SharedTextLayouts::clear() {
    Layouts& kept = layouts();
    kept.byHash.clear();
    kept.order.clear();
    kept.characters = 0;
}

}  // namespace plat
