#pragma once
// The peer-to-peer audio menu's choice: the session value the call screens
// read, reported to the service ("platform=mac&audio_support_p2p=<n>").
#include <array>

namespace lumoro {

class sqlBase;
class lumRestfulAPI;

enum class AudioP2POption { Default, Open, Close };

struct AudioP2PItem {
    const char* titleKey;
    AudioP2POption option;
};
inline constexpr std::array<AudioP2PItem, 3> kAudioP2PItems{{
    {"Default", AudioP2POption::Default},
    {"Open", AudioP2POption::Open},
    {"Close", AudioP2POption::Close},
}};

// Sets `is_support_p2p` ("Default": the signed-in user's `audio_support_p2p`)
// and reports it; the reply is only logged. The choice is kept for the session.
void chooseAudioP2P(AudioP2POption option, sqlBase& store, lumRestfulAPI& api);

// The item the menu ticks: the one chosen this session, else the one that
// gives the value in force ("Open" for 1, "Close" for 0: nothing chosen
// leaves peer-to-peer audio off).
AudioP2POption currentAudioP2POption(const sqlBase& store);

}  // namespace lumoro
