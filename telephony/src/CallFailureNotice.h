#pragma once
// What the user is told when a call this user placed ends before it was
// answered: the number and, in words, why (nobody has the number, busy,
// declined, no answer...). A call the user gave up on (487) or that was
// answered and then ended says nothing.

#include <optional>
#include <string>

namespace lumoro::call_failure {

struct Notice {
    std::string title;
    std::string text;
};

// The notice for an outgoing call that ended with the SIP status `code` and
// `reason` (the status line's text), or none when the end was no failure.
std::optional<Notice> noticeFor(const std::string& number, int code, const std::string& reason);

}  // namespace lumoro::call_failure
