/*
 * Holds one process-wide shared handler: install replaces it, and installed returns an empty
 * pointer until the first install.
 */
#include "uikit/text/OVInAppLinks.h"

namespace lumoro {

namespace {
std::shared_ptr<OVInAppLinks>& handler() {
    static std::shared_ptr<OVInAppLinks> installed;
    return installed;
}
}  // namespace

void OVInAppLinks::install(std::shared_ptr<OVInAppLinks> h) { handler() = std::move(h); }

const std::shared_ptr<OVInAppLinks>& OVInAppLinks::installed() { return handler(); }

}  // namespace lumoro
