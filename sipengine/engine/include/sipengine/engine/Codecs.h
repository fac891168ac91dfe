#pragma once
// Audio codec priorities and the H.264 parameters of the main and slides video.

#include <string>
#include <vector>

namespace lumoro {

struct VideoSettings {
    int p2p = 1;
    int width = 1280, height = 720;
    int decodeWidth = 1280, decodeHeight = 720;
    int frameRate = 30;
    int bitRate = 0;  // kbit/s; 0 = chosen from the width
};

struct H264Params {
    int encWidth = 0, encHeight = 0, encFps = 0;
    int avgBps = 0, maxBps = 0;
    int decWidth = 0, decHeight = 0, decFps = 0;
    std::string profileLevelId;
    std::string packetizationMode;
};

void videoSettingDefault();
VideoSettings& mainVideoSettings();
VideoSettings& slidesVideoSettings();
int setupVideoParams();
// The parameter set applied for index 0 (main) or 1 (slides).
H264Params h264Params(int index);
// The H.264 codec as the video codec manager names it.
inline constexpr char kH264CodecId[] = "H264/97";
// Sets the video codec's default parameters of slot `selector` (0 the main
// picture, 1 the slides): kept here and in the installed video engine's
// codec manager, and offered from the next offer on. `codecId` is
// "<name>/<payload type>". 70004, logged and nothing changed, for another
// slot, a missing id or set, or a codec other than H.264.
int pjsua_vid_codec_set_param(const char* codecId, const H264Params* params, int selector);
// Bit rate in bit/s for a width and a requested kbit/s; 0 when the codec's
// current rate stays (widths 600, 900 and 1400 exactly).
int videoBitRate(int width, int requestedKbps, bool slides);

int resetcodec();
int setcodec(const char* name, int priority);
// The stack codecs a `setcodec` name stands for.
std::vector<std::string> stackCodecsFor(const std::string& name);
// Current priority of a stack codec ("PCMA/8000/1"); -1 when unknown.
int codecPriority(const std::string& stackCodec);

}  // namespace lumoro
