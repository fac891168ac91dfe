#pragma once
// Keeps secrets out of the log. Tokens and passwords that pass through the
// service connection are remembered here, and every URL, body and reply text
// is cleaned before it is logged: remembered secrets (also in their
// percent-encoded form) and the values of password and token fields in query,
// form and JSON texts become "***".

#include <string>
#include <string_view>

namespace lumoro::redact {

void addSecret(const std::string& secret);
std::string clean(std::string_view text);

}  // namespace lumoro::redact
