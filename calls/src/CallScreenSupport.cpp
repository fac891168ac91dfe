/*
 * Holds the conversions the call screen's sources share: keys and names into texts and images, the
 * environment into a language tag, and notification payloads into JSON values or call records. The
 * payload readers accept a null user info and a missing member, so event handlers can chain them,
 * as in memberText(valueOf(info), key), without checks in between.
 */
#include "CallScreenSupport.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "platform/ui/Application.h"
#include "uikit/text/OVTextField.h"

namespace lumoro::callscreen {

std::string localized(const std::string& key) { return LocalizedStringTable::lookup(key); }

plat::ImagePtr image(const std::string& name) {
    // Looked up once per name (main thread only).
    static std::map<std::string, plat::ImagePtr> loaded;
    auto found = loaded.find(name);
    // A null result is kept as well, so a name without an image is not looked up again.
    if (found == loaded.end()) found = loaded.emplace(name, imageNamed(name)).first;
    return found->second;
}

std::string preferredLanguage() {
    std::string value;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* set = std::getenv(name);
        // A variable set to an empty text counts as unset, and the next name is tried.
        if (set && *set) {
            value = set;
            break;
        }
    }
    // LANGUAGE may be a list, so the first entry is cut out before its encoding and modifier:
    // "en_GB.UTF-8:de" becomes "en_GB.UTF-8", then "en_GB", then "en-GB". When a separator is
    // absent, find gives npos and substr keeps the whole text.
    value = value.substr(0, value.find(':'));
    value = value.substr(0, value.find('.'));
    value = value.substr(0, value.find('@'));
    std::replace(value.begin(), value.end(), '_', '-');
    return value;
}

bool labelsWantLayer() { return plat::mainScreenBackingScale() == 2.0; }

}  // namespace lumoro::callscreen

namespace lumoro::callscreen {

plat::Value valueOf(const UserInfoPtr& info) {
    plat::Value object = plat::Value::object();
    if (!info) return object;
    for (const auto& [key, entry] : info->entries())
        if (const auto* value = std::any_cast<plat::Value>(&entry)) object[key] = *value;
    return object;
}

std::string formatted(const plat::Value& object, const char* key) {
    if (!object.is_object()) return "(null)";
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return "(null)";
    if (found->is_string()) return found->get<std::string>();
    // Booleans, arrays and nested objects come out as JSON text too.
    return plat::writeJson(*found);
}

std::optional<std::string> memberText(const plat::Value& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

CallRecordPtr recordOf(const NotificationEvent& event) {
    if (!event.userInfo) return nullptr;
    const CallRecordPtr* record = event.userInfo->get<CallRecordPtr>(CallRecord::kRecordKey);
    return record ? *record : nullptr;
}

}  // namespace lumoro::callscreen

namespace lumoro::callscreen {

std::shared_ptr<OVTextField> label() {
    auto field = OVTextField::defaultTextField();
    field->setBezeled(false);
    return field;
}

}  // namespace lumoro::callscreen
