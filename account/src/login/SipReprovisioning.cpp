#include "account/login/SipReprovisioning.h"

#include "account/login/loginAPI.h"
#include "platform/core/Log.h"

namespace lumoro {

void SipReprovisioning::postGetSipAsync(const std::string& accessToken) {
    if (running_) {
        LUM_LOG_INFO("a re-provisioning of the SIP account is under way; this check starts none");
        return;
    }
    running_ = true;
    auto run = loginAPI::make(context_);
    std::weak_ptr<SipReprovisioning> weak = weak_from_this();
    run->setEngineStepDone([weak] {
        if (auto self = weak.lock()) self->running_ = false;
    });
    run->postGetSipAsync(accessToken);
}

}  // namespace lumoro
