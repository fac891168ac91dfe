#pragma once
// The item behind one token of a token field: the caller's key, the
// caller's object and the title shown. Items are compared by identity, so
// two items with the same identifier are two different tokens.

#include <any>
#include <cstdint>
#include <memory>
#include <string>

namespace lumoro {

class TokenItem {
public:
    TokenItem(uint64_t identifier, std::any object, std::string title)
        : identifier_(identifier), object_(std::move(object)), title_(std::move(title)) {}

    static std::shared_ptr<TokenItem> make(uint64_t identifier, std::any object, std::string title) {
        return std::make_shared<TokenItem>(identifier, std::move(object), std::move(title));
    }

    uint64_t identifier() const { return identifier_; }
    const std::any& object() const { return object_; }
    const std::string& title() const { return title_; }

private:
    const uint64_t identifier_;
    const std::any object_;
    const std::string title_;
};

using TokenItemPtr = std::shared_ptr<TokenItem>;

}  // namespace lumoro
