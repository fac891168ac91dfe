#pragma once
// Small helpers the call screen's sources share.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace lumoro::callscreen {

// Frames handed to the engine's share calls: 32-bit words 0xAARRGGBB (its
// "other than 2" format).
inline constexpr int32_t kArgbFrames = 1;
// A panel that keeps its place in the middle of a resized window.
inline constexpr unsigned kAllMargins = plat::Autoresizing::MinXMargin | plat::Autoresizing::MaxXMargin |
                                        plat::Autoresizing::MinYMargin | plat::Autoresizing::MaxYMargin;

// The localised text of a key (the key itself when the table lacks it).
std::string localized(const std::string& key);
// The bundle image of that name (null when it is missing).
plat::ImagePtr image(const std::string& name);
// The user's first preferred language as a language tag ("en", "en-GB"), from
// LANGUAGE, else LC_ALL, LC_MESSAGES or LANG; empty when none is set.
std::string preferredLanguage();
// Whether labels get a backing layer: only on a main screen of exactly two pixels per point.
bool labelsWantLayer();

}  // namespace lumoro::callscreen

#include "foundation/NotificationEvent.h"
#include "platform/core/Value.h"
#include "telephony/CallRecord.h"

namespace lumoro {
class OVTextField;
}

namespace lumoro::callscreen {

// A label of the call screen: the kit's default text field, without a bezel.
std::shared_ptr<OVTextField> label();

// The user info's plat::Value entries as one dictionary (other entries left out).
plat::Value valueOf(const UserInfoPtr& info);
// A member as a text the way "%@" writes it: texts as they are, numbers
// written out, anything else (missing, null) "(null)".
std::string formatted(const plat::Value& object, const char* key);
// The text of a member when it is a text; none otherwise.
std::optional<std::string> memberText(const plat::Value& object, const char* key);
// The call record a call-state notification carries, or null.
CallRecordPtr recordOf(const NotificationEvent& event);

}  // namespace lumoro::callscreen
