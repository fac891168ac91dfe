#pragma once
// The video codecs' default parameters, two sets per codec: the first for
// a call's main picture, the second for its slides. A set stored for a codec
// ("<encoding name>/<payload type>", names matched ignoring case) answers
// first; without one the codec's factory gives its defaults. The engine's
// codec-parameter setter passes its slot selector through (0 the first set,
// any other the second). Thread-safe.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lumoro::videoengine {

struct VidCodecInfo {
    std::string encodingName;  // "H264"
    unsigned payloadType = 97;
};

struct VidCodecParam {
    int encodeWidth = 0, encodeHeight = 0, encodeFps = 0;
    int decodeWidth = 0, decodeHeight = 0;
    int avgBps = 0, maxBps = 0;
    std::string profileLevelId;
    std::string packetizationMode;
};

class VideoCodecManager {
public:
    static VideoCodecManager& shared();

    // pjmedia_vid_codec_mgr_set_default_param: stores `param` in slot `selector` (0 first, else second);
    // null clears that slot. 70004 for an id that does not fit 32 characters.
    int setDefaultParam(const VidCodecInfo& info, const VidCodecParam* param, int selector);
    // The stored set of slot `selector`, else the factory's defaults: 0; 220080 for a codec none offers.
    int defaultParam(const VidCodecInfo& info, VidCodecParam& out, int selector) const;
    void clear();

private:
    struct Descriptor {
        std::string id;
        std::optional<VidCodecParam> first, second;
    };
    mutable std::mutex lock_;
    std::vector<Descriptor> descriptors_;
};

// Null manager: the shared one. 70004 for a missing information or out record.
int pjmedia_vid_codec_mgr_get_default_param_2(const VideoCodecManager* manager, const VidCodecInfo* info,
                                              VidCodecParam* param, int selector);
int pjmedia_vid_codec_mgr_get_default_param(const VideoCodecManager* manager, const VidCodecInfo* info,
                                            VidCodecParam* param);
int pjmedia_vid_codec_mgr_set_default_param(VideoCodecManager* manager, const VidCodecInfo* info,
                                            const VidCodecParam* param, int selector);

}  // namespace lumoro::videoengine
