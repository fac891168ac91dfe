#include "videoengine/VideoCodecManager.h"

#include <strings.h>

#include <cstdio>

#include "videoengine/Status.h"

namespace lumoro::videoengine {
namespace {

constexpr size_t kIdBytes = 32;
constexpr int kCodecUnsupported = 220080;

// "%.*s/%u" into 32 bytes; empty when it does not fit.
std::string codecId(const VidCodecInfo& info)
{
    char id[kIdBytes];
    const int n = std::snprintf(id, sizeof id, "%.*s/%u", int(info.encodingName.size()), info.encodingName.c_str(),
                                info.payloadType);
    return n < 0 || size_t(n) >= sizeof id ? std::string() : std::string(id);
}

// The H.264 factory's defaults, the only video codec the system has.
bool factoryDefaults(const VidCodecInfo& info, VidCodecParam& out)
{
    if (strcasecmp(info.encodingName.c_str(), "H264") != 0) return false;
    out = VidCodecParam{};
    out.encodeWidth = out.decodeWidth = 1280;
    out.encodeHeight = out.decodeHeight = 720;
    out.encodeFps = 15;
    out.avgBps = 768000;
    out.maxBps = 1024000;
    out.profileLevelId = "42e01f";
    out.packetizationMode = "1";
    return true;
}

}  // namespace

VideoCodecManager& VideoCodecManager::shared()
{
    static auto* manager = new VideoCodecManager;
    return *manager;
}

int VideoCodecManager::setDefaultParam(const VidCodecInfo& info, const VidCodecParam* param, int selector)
{
    const std::string id = codecId(info);
    if (id.empty()) return kInvalidArgument;
    std::lock_guard guard(lock_);
    auto it = descriptors_.begin();
    while (it != descriptors_.end() && strcasecmp(it->id.c_str(), id.c_str()) != 0) ++it;
    if (it == descriptors_.end()) it = descriptors_.insert(descriptors_.end(), Descriptor{id, {}, {}});
    auto& slot = selector == 0 ? it->first : it->second;
    if (param) slot = *param;
    else slot.reset();
    return kSuccess;
}

int VideoCodecManager::defaultParam(const VidCodecInfo& info, VidCodecParam& out, int selector) const
{
    const std::string id = codecId(info);
    if (id.empty()) return kInvalidArgument;
    {
        std::lock_guard guard(lock_);
        for (const auto& d : descriptors_) {
            if (strcasecmp(d.id.c_str(), id.c_str()) != 0 || !d.first) continue;
            // A second set asked for but not stored counts as none stored.
            const auto& slot = selector == 0 ? d.first : d.second;
            if (slot) {
                out = *slot;
                return kSuccess;
            }
        }
    }
    return factoryDefaults(info, out) ? kSuccess : kCodecUnsupported;
}

void VideoCodecManager::clear()
{
    std::lock_guard guard(lock_);
    descriptors_.clear();
}

int pjmedia_vid_codec_mgr_get_default_param_2(const VideoCodecManager* manager, const VidCodecInfo* info,
                                              VidCodecParam* param, int selector)
{
    if (!info || !param) return kInvalidArgument;
    return (manager ? *manager : VideoCodecManager::shared()).defaultParam(*info, *param, selector);
}

int pjmedia_vid_codec_mgr_get_default_param(const VideoCodecManager* manager, const VidCodecInfo* info,
                                            VidCodecParam* param)
{
    return pjmedia_vid_codec_mgr_get_default_param_2(manager, info, param, 0);
}

int pjmedia_vid_codec_mgr_set_default_param(VideoCodecManager* manager, const VidCodecInfo* info,
                                            const VidCodecParam* param, int selector)
{
    if (!info) return kInvalidArgument;
    return (manager ? *manager : VideoCodecManager::shared()).setDefaultParam(*info, param, selector);
}

}  // namespace lumoro::videoengine
