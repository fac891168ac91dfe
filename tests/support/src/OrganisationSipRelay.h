#pragma once
// The organisation's SIP side: one loopback peer that sends MESSAGEs through
// the registrar, one at a time.
#include <mutex>

#include "testsupport/OrganisationService.h"
#include "testsupport/RawSipPeer.h"

namespace testsupport {

struct OrganisationService::SipRelay {
    std::mutex mutex;
    RawSipPeer peer;
    int sent = 0;
};

}  // namespace testsupport
