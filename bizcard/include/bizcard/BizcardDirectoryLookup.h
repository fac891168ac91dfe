#pragma once
// The history loader's directory look-ups on the card helper. The loader
// asks on the chat engine's stage queue: the helper's snapshot makes that safe.

#include "chat/store/DirectoryLookup.h"

namespace lumoro {

class businessCardUtils;

class BizcardDirectoryLookup : public DirectoryLookup {
public:
    explicit BizcardDirectoryLookup(businessCardUtils& cards) : cards_(cards) {}
    std::shared_ptr<const DirectoryUserRecord> getUserInfo(const std::string& number) override;

private:
    businessCardUtils& cards_;
};

}  // namespace lumoro
