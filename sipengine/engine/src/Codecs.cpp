#include "sipengine/engine/Codecs.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "EngineState.h"
#include "VideoEngine.h"
#include "VideoMedia.h"
#include "sipengine/engine/DebugLog.h"

namespace lumoro {
namespace {

struct CodecState {
    std::mutex lock;
    bool videoCreated = false;
    VideoSettings main;
    VideoSettings slides;
    H264Params params[2];
    std::map<std::string, int> priorities{
        {"PCMU/8000/1", 0}, {"PCMA/8000/1", 0}, {"iLBC/8000/1", 0}, {"SILK/8000/1", 0}, {"SILK/16000/1", 0},
        {"SPEEX/8000/1", 0}, {"OPUS/48000/1", 0}, {"OPUS/48000/2", 0}, {"H263", 0}, {"VP8", 0}, {"H264", 128}};
};

CodecState& codecs()
{
    static CodecState* s = new CodecState();
    return *s;
}

struct RateRow {
    int b0, low, high, fallback;
};

// Rows: below 600, 601..899, 901..1399, above 1400.
const RateRow kMainRates[] = {{256000, 60, 300, 256000}, {384000, 125, 725, 384000}, {768000, 250, 1200, 768000},
                              {1024000, 510, 2450, 1024000}};
const RateRow kSlidesRates[] = {{64000, 60, 300, 128000}, {128000, 125, 725, 256000}, {256000, 250, 1200, 512000},
                                {384000, 510, 1850, 1024000}};

int rowFor(int width)
{
    if (width < 600) return 0;
    if (width > 600 && width < 900) return 1;
    if (width > 900 && width < 1400) return 2;
    if (width > 1400) return 3;
    return -1;
}

// Hands the audio priorities to the media core's registry, which decides
// what the SDP offers and accepts. Ids such as "PCMA/8000/1" match the
// registry's ids by prefix; codecs the core lacks (iLBC, SILK) match none.
void applyAudioPriorities(const std::map<std::string, int>& priorities)
{
    media::MediaEndpoint* core = engine::mediaEndpoint();
    if (!core) return;
    for (const auto& [name, priority] : priorities) {
        if (name.find('/') == std::string::npos) continue;
        const bool singleChannel = name.size() > 2 && name.compare(name.size() - 2, 2, "/1") == 0;
        // "OPUS/48000/1" and "/2" are one stereo-capable codec in the core: the
        // higher of the two priorities wins.
        if (singleChannel && name.rfind("OPUS/", 0) == 0) continue;
        core->codecs().setPriority(singleChannel ? name.substr(0, name.size() - 2) : name, priority);
    }
    if (priorities.count("OPUS/48000/1") && priorities.count("OPUS/48000/2")) {
        core->codecs().setPriority("OPUS/48000",
                                   std::max(priorities.at("OPUS/48000/1"), priorities.at("OPUS/48000/2")));
    }
}

}  // namespace

void videoSettingDefault()
{
    std::lock_guard guard(codecs().lock);
    if (codecs().videoCreated) return;
    codecs().main = VideoSettings{};
    codecs().slides = VideoSettings{};
    codecs().slides.frameRate = 5;
    codecs().videoCreated = true;
}

VideoSettings& mainVideoSettings()
{
    videoSettingDefault();
    return codecs().main;
}

VideoSettings& slidesVideoSettings()
{
    videoSettingDefault();
    return codecs().slides;
}

int videoBitRate(int width, int b, bool slides)
{
    const int row = rowFor(width);
    if (row < 0) return 0;
    const RateRow& r = (slides ? kSlidesRates : kMainRates)[row];
    if (b == 0) return r.b0;
    return b > r.low && b < r.high ? b * 1000 : r.fallback;
}

namespace {

int computeVideoParams()
{
    CodecState& c = codecs();
    std::lock_guard guard(c.lock);
    c.priorities["H263"] = 0;
    c.priorities["VP8"] = 0;
    const VideoSettings& m = c.main;
    const VideoSettings& sl = c.slides;
    H264Params& main = c.params[0];
    main.encWidth = m.width, main.encHeight = m.height, main.encFps = m.frameRate;
    if (int rate = videoBitRate(m.width, m.bitRate, false)) main.avgBps = main.maxBps = rate;
    main.decWidth = m.decodeWidth, main.decHeight = m.decodeHeight, main.decFps = 2 * m.frameRate;
    main.profileLevelId = "42e028";
    main.packetizationMode = "1";
    printfTrace("set video bit rate to: %d, frame_rate: %d\n", main.avgBps, main.encFps);
    H264Params& slides = c.params[1];
    // The slides encoder takes the main picture size.
    slides.encWidth = m.width, slides.encHeight = m.height, slides.encFps = sl.frameRate;
    if (int rate = videoBitRate(sl.width, sl.bitRate, true)) slides.avgBps = slides.maxBps = rate;
    slides.decWidth = sl.decodeWidth, slides.decHeight = sl.decodeHeight, slides.decFps = sl.frameRate;
    slides.profileLevelId = "42e01f";
    slides.packetizationMode = "1";
    printfTrace("set secondary video bit rate to: %d\n", slides.avgBps);
    return 0;
}

}  // namespace

int setupVideoParams()
{
    videoSettingDefault();
    const int status = computeVideoParams();
    // Both sets go to the codec manager's two slots; running agents offer them from their next offer on.
    for (int slot : {0, 1}) {
        const H264Params params = h264Params(slot);
        pjsua_vid_codec_set_param(kH264CodecId, &params, slot);
    }
    return status;
}

int pjsua_vid_codec_set_param(const char* codecId, const H264Params* params, int selector)
{
    constexpr int kInvalidArgument = 70004;
    if (selector != 0 && selector != 1) {
        printfTrace("pjsua_vid_codec_set_param: refused, slot %d is neither 0 (main) nor 1 (slides)\n", selector);
        return kInvalidArgument;
    }
    if (!codecId || !params || strncasecmp(codecId, "H264/", 5) != 0) {
        printfTrace("pjsua_vid_codec_set_param: refused, no H.264 codec or no parameters\n");
        return kInvalidArgument;
    }
    {
        std::lock_guard guard(codecs().lock);
        codecs().params[selector] = *params;
    }
    if (VideoEngineLink* video = engine::videoEngine()) {
        if (const int status = video->setCodecDefaults(codecId, *params, selector)) {
            printfTrace("pjsua_vid_codec_set_param: the codec manager refused slot %d: %d\n", selector, status);
            return status;
        }
    }
    engine::applyVideoParamsToAgents();
    return 0;
}

H264Params h264Params(int index)
{
    std::lock_guard guard(codecs().lock);
    return codecs().params[index == 1 ? 1 : 0];
}

std::vector<std::string> stackCodecsFor(const std::string& name)
{
    if (name == "PCMU") return {"PCMU/8000/1", "PCMA/8000/1"};
    if (name == "PCMA") return {"PCMA/8000/1"};
    if (name == "ILBC") return {"iLBC/8000/1"};
    if (name == "SILK") return {"SILK/8000/1"};
    if (name == "SPEEX") return {"SPEEX/8000/1"};
    if (name == "SILK16") return {"SILK/16000/1"};
    if (name == "OPUS") return {"OPUS/48000/1", "OPUS/48000/2"};
    return {};
}

int resetcodec()
{
    if (!engine::state().is_uac_setup.load()) {
        printfTrace("resetcodec(): uac is not setup. Quit calling...\n");
        return -1;
    }
    std::lock_guard guard(codecs().lock);
    for (auto& [name, priority] : codecs().priorities) {
        if (name.find('/') != std::string::npos) priority = 0;
    }
    // Codecs the engine has no name for are reset with the rest.
    if (media::MediaEndpoint* core = engine::mediaEndpoint()) {
        for (const auto& codec : core->codecs().allCodecs()) core->codecs().setPriority(codec.id, 0);
    }
    applyAudioPriorities(codecs().priorities);
    return 1;
}

int setcodec(const char* nameText, int priority)
{
    if (!engine::state().is_uac_setup.load()) {
        printfTrace("setcodec(): uac is not setup. Quit calling...\n");
        return -1;
    }
    const std::string name = nameText ? nameText : "";
    if (priority >= 256) {
        printfTrace("setcodec(): incorrect priority: %s, %d\n", name.c_str(), priority);
        priority = 250;
    }
    printfTrace("setcodec: %s %d\n", name.c_str(), priority);
    std::lock_guard guard(codecs().lock);
    for (const auto& codec : stackCodecsFor(name)) codecs().priorities[codec] = priority;
    codecs().priorities["OPUS/48000/1"] = 250;
    applyAudioPriorities(codecs().priorities);
    return 1;
}

int codecPriority(const std::string& stackCodec)
{
    std::lock_guard guard(codecs().lock);
    auto it = codecs().priorities.find(stackCodec);
    return it == codecs().priorities.end() ? -1 : it->second;
}

}  // namespace lumoro
