/*
 * Sorts the body of a SIP INFO request into what the endpoint should do with it, and holds the
 * fixed XML bodies for orientation changes and key frame requests. Classification is a plain
 * substring search, not XML parsing, and keeps no state. The result carries an action, plus an
 * event name and value when it is to be handed up.
 */
#include "sipengine/stack/MediaControlInfo.h"

#include <strings.h>

namespace lumoro::stack {

const char* const kOrientationLandscapeBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><media_control><vc_primitive><to_decoder>"
    "<picture_orientation_changed>landscape</picture_orientation_changed></to_decoder>"
    "</vc_primitive></media_control>";
const char* const kOrientationPortraitBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><media_control><vc_primitive><to_decoder>"
    "<picture_orientation_changed>portrait</picture_orientation_changed></to_decoder>"
    "</vc_primitive></media_control>";
const char* const kKeyFrameRequestBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><media_control><vc_primitive><to_encoder>"
    "<picture_fast_update/></to_encoder></vc_primitive></media_control>";

namespace {

bool contains(const std::string& text, const char* fragment) {
    return text.find(fragment) != std::string::npos;
}

// Replaces each CR and LF by its own space, so the length stays the same: a CRLF pair becomes two
// spaces.
std::string withoutLineBreaks(std::string body) {
    for (char& c : body) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return body;
}

}  // namespace

InfoDisposition classifyInfo(const std::string& contentType, const std::string& body) {
    InfoDisposition result;
    // An empty body is handed up as an INFO event even under the media control type, whose case is
    // ignored.
    const bool mediaControl = !body.empty() && strcasecmp(contentType.c_str(), kMediaControlType) == 0;
    if (!mediaControl) {
        result.action = InfoDisposition::Action::HandUp;
        result.eventName = "INFO";
        result.eventValue = withoutLineBreaks(body);
        return result;
    }
    // Orientation is tested first, so a body that also holds picture_fast_update does not ask for
    // a key frame.
    if (contains(body, "picture_orientation_changed")) {
        // Landscape wins when a body names both.
        if (contains(body, "landscape")) {
            result.eventValue = "landscape";
        } else if (contains(body, "portrait")) {
            result.eventValue = "portrait";
        } else {
            // An orientation element with neither known value is acknowledged without raising an
            // event.
            result.action = InfoDisposition::Action::Answer200;
            return result;
        }
        result.action = InfoDisposition::Action::HandUp;
        result.eventName = "PICTURE_ORIENT";
        return result;
    }
    result.action = contains(body, "picture_fast_update") ? InfoDisposition::Action::ApplyKeyFrame
                                                          : InfoDisposition::Action::Reject400;
    return result;
}

}  // namespace lumoro::stack
