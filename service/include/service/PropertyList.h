#pragma once
// The XML property-list form of a dictionary of text values, as the domain
// files are kept. Only what those files hold is supported: one <dict> of
// <key>/<string> pairs.

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace lumoro::detail {

// The document, or nothing when a value is not text.
std::optional<std::string> writeStringDictionaryPlist(const plat::Value& dictionary);
// The dictionary, or nothing when the text is not such a property list.
std::optional<plat::Value> readStringDictionaryPlist(const std::string& document);

}  // namespace lumoro::detail
