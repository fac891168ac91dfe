#pragma once
// A text's palette: each colour paired with its counterpart, kept in one
// vector in colour order. A palette holds two to five colours, and a list of
// results makes thousands of them, where a tree spends an allocation on each.

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/Color.h"

namespace lumoro {

class ColorPairs {
public:
    using value_type = std::pair<plat::Color, plat::Color>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    // The counterpart of `key`, made (default) when there is none yet.
    plat::Color& operator[](const plat::Color& key) {
        if (pairs_.empty()) pairs_.reserve(kUsualPairs);
        auto at = lowerBound(key);
        if (at == pairs_.end() || at->first < key || key < at->first) at = pairs_.insert(at, {key, plat::Color{}});
        return at->second;
    }
    iterator find(const plat::Color& key) {
        auto at = lowerBound(key);
        return at != pairs_.end() && !(key < at->first) ? at : pairs_.end();
    }
    const_iterator find(const plat::Color& key) const { return const_cast<ColorPairs*>(this)->find(key); }

    iterator begin() { return pairs_.begin(); }
    iterator end() { return pairs_.end(); }
    const_iterator begin() const { return pairs_.begin(); }
    const_iterator end() const { return pairs_.end(); }
    size_t size() const { return pairs_.size(); }
    bool empty() const { return pairs_.empty(); }
    void clear() { pairs_.clear(); }

private:
    // Room made at the first pair: enough for the palettes a text usually
    // has, in one allocation.
    static constexpr size_t kUsualPairs = 4;

    iterator lowerBound(const plat::Color& key) {
        return std::lower_bound(pairs_.begin(), pairs_.end(), key,
                                [](const value_type& pair, const plat::Color& wanted) { return pair.first < wanted; });
    }

    std::vector<value_type> pairs_;
};

}  // namespace lumoro
