#pragma once
// The bundle's string table ("Localizable.json" in the resources folder),
// as the application installs it at start-up; tests install it to read the
// texts the user sees.

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "foundation/LocalizedStringTable.h"
#include "platform/core/Bundle.h"
#include "platform/core/Value.h"

namespace testsupport {

class BundleTexts : public lumoro::LocalizedStringTable {
public:
    BundleTexts() {
        std::ifstream in(plat::bundle::resourcesFolder() / "Localizable.json");
        texts_ = plat::readJson(std::string(std::istreambuf_iterator<char>(in), {}))
                     .value_or(plat::Value::value_t::discarded);
    }
    std::optional<std::string> text(const std::string& key) const override {
        if (!texts_.is_object() || !texts_.contains(key) || !texts_.at(key).is_string()) return std::nullopt;
        return texts_.at(key).get<std::string>();
    }

private:
    plat::Value texts_;
};

}  // namespace testsupport
