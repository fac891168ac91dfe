/*
 * Turns the final SIP status of an outgoing call into a title and a text for the user, or into
 * nothing when there is no failure to tell. Known codes get localised words, others the status
 * line's own text, and the result is filled into a localised pattern.
 */
#include "CallFailureNotice.h"

#include "foundation/LocalizedStringTable.h"

namespace lumoro::call_failure {
namespace {

constexpr int kRequestTerminated = 487;  // the caller gave up before an answer

// The localised key of the reason in words; empty: the status line's own text.
const char* reasonKey(int code) {
    switch (code) {
        case 404: case 484: case 604: return "Call.Failed.NoSuchNumber";
        case 486: case 600: return "Call.Failed.Busy";
        case 603: return "Call.Failed.Declined";
        case 408: case 480: return "Call.Failed.NoAnswer";
        case 403: case 401: case 407: return "Call.Failed.NotAllowed";
        case 415: case 488: case 606: return "Call.Failed.NotSupported";
        default: break;
    }
    // Catches the 5xx codes, such as 503; the 6xx codes that have words were picked out by the
    // switch.
    if (code >= 500 && code < 600) return "Call.Failed.Service";
    return "";
}

std::string filled(std::string pattern, const std::string& number, const std::string& reason) {
    // 7 is the length of both placeholders. A pattern that lacks one is left as it is at that
    // step.
    if (size_t at = pattern.find("%number"); at != std::string::npos) pattern.replace(at, 7, number);
    if (size_t at = pattern.find("%reason"); at != std::string::npos) pattern.replace(at, 7, reason);
    return pattern;
}

}  // namespace

std::optional<Notice> noticeFor(const std::string& number, int code, const std::string& reason) {
    if (code < 300 || code == kRequestTerminated) return std::nullopt;
    const char* key = reasonKey(code);
    std::string words = *key ? LocalizedStringTable::lookup(key) : reason;
    const std::string status = std::to_string(code) + (reason.empty() ? "" : " " + reason);
    // 486 with "Busy Here" gives the localised words followed by "(486 Busy Here)"; 302 with no
    // reason has no words and gives just "302".
    words = words.empty() ? status : words + " (" + status + ")";
    return Notice{LocalizedStringTable::lookup("Call.Failed"),
                  filled(LocalizedStringTable::lookup("Call.Failed.Text"), number, words)};
}

}  // namespace lumoro::call_failure
