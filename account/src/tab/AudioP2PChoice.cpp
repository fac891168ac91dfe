/*
 * Stores the user's peer-to-peer choice for audio, sends the resulting value to the service and
 * reads the choice back for the menu.
 */
#include "account/tab/AudioP2PChoice.h"

#include "../login/ReplyReading.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"

namespace lumoro {

void chooseAudioP2P(AudioP2POption option, sqlBase& store, lumRestfulAPI& api) {
    int32_t value = 0;
    switch (option) {
        // Default takes its value from the store. The option is saved beside the value, since a 1
        // alone cannot tell Open from Default.
        case AudioP2POption::Default: value = store.audio_support_p2p(); break;
        case AudioP2POption::Open: value = 1; break;
        case AudioP2POption::Close: value = 0; break;
    }
    store.setIs_support_p2p(value);
    store.setAudioP2PChoice(int32_t(option));
    // The reply is only logged; a failure leaves the local choice as set.
    api.setParams(store.is_support_p2p(), [](const plat::Value& reply, const std::optional<RestError>&) {
        if (reply::statusIsOk(reply)) LUM_LOG_INFO("setParams successful %s", reply::forLog(reply).c_str());
    });
}

AudioP2POption currentAudioP2POption(const sqlBase& store) {
    for (const AudioP2PItem& item : kAudioP2PItems)
        if (int32_t(item.option) == store.audioP2PChoice()) return item.option;
    // Reached when the saved choice matches no item.
    return store.is_support_p2p() == 1 ? AudioP2POption::Open : AudioP2POption::Close;
}

}  // namespace lumoro
