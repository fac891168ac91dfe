#pragma once
// Small builders shared by the operation families: a form text for the "Body"
// key with every pasted value encoded, and a path of encoded segments.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "service/RestParams.h"
#include "service/UrlEncoding.h"

namespace lumoro::detail {

inline RestParams formBodyOf(const std::vector<std::pair<std::string, std::string>>& fields) {
    return RestParams{{"Body", url::formText(fields)}};
}

// A "Body" made only of literal text, sent as written.
inline RestParams literalBody(std::string text) { return RestParams{{"Body", std::move(text)}}; }

inline std::string seg(const std::string& value) { return url::encodePathSegment(value); }

}  // namespace lumoro::detail
