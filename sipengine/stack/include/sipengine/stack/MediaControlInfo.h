#pragma once
// What the stack does with a SIP INFO received inside a call.

#include <string>

namespace lumoro::stack {

inline constexpr const char* kMediaControlType = "application/media_control+xml";
extern const char* const kOrientationLandscapeBody;
extern const char* const kOrientationPortraitBody;
extern const char* const kKeyFrameRequestBody;
inline constexpr long long kKeyFrameRequestIntervalMs = 3000;

struct InfoDisposition {
    enum class Action {
        HandUp,          // hand (eventName, eventValue) to the call-state callback, then 200
        Answer200,       // nothing to hand up, answer 200
        ApplyKeyFrame,   // a key-frame request: ask the media, 200 on success, 400 otherwise
        Reject400,       // a media-control document the stack cannot apply
    };
    Action action = Action::Answer200;
    std::string eventName;   // "PICTURE_ORIENT" or "INFO"
    std::string eventValue;  // orientation word, or body with CR/LF turned into blanks
};

// Classifies one INFO by its content type ("type/subtype", any case) and body.
InfoDisposition classifyInfo(const std::string& contentType, const std::string& body);

}  // namespace lumoro::stack
