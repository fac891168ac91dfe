#include "videoengine/VideoCounts.h"

#include <algorithm>

#include "videoengine/AudioOnlyTiles.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/LayoutState.h"

namespace lumoro::videoengine {
namespace {

int atLeastOne(uint32_t n) { return std::max(int(n), 1); }
int receivers(const GroupMembers& m) { return m.primary ? m.primary->subStreamsInUse() : 0; }
int shownAudioOnly() { return LayoutState::shared().displayAudioOnlyStream ? AudioOnlyTiles::shared().occupied() : 0; }

}  // namespace

int videoCount(const GroupMembers& m)
{
    int n = m.primary ? int(m.primary->fields().pictureCount) : 0;
    for (const auto& s : m.secondary) {
        if (s) n += int(s->fields().pictureCount);
    }
    return n + receivers(m) + shownAudioOnly();
}

int tileCount(const GroupMembers& m)
{
    int t = 1 + (m.primary ? atLeastOne(m.primary->fields().pictureCount) : 1);
    for (const auto& s : m.secondary) {
        if (s) t += atLeastOne(s->fields().pictureCount);
    }
    return t + receivers(m);
}

int compositionCount(const GroupMembers& m)
{
    int c = m.primary ? 2 : 1;
    c += m.secondaryCount;
    if (m.primary && m.primary->frameIndex() != 0) c += receivers(m);
    return c + shownAudioOnly();
}

int get_remote_index_vid_count(int frameIndex)
{
    const auto m = StreamGroup::shared().members();
    if (frameIndex == 1) return m->primary && m->primary->fields().pictureCount != 0 ? 1 : 0;
    for (const auto& s : m->secondary) {
        if (s && s->frameIndex() == frameIndex) return int(s->fields().pictureCount);
    }
    if (m->primary) {
        for (const auto& r : m->primary->activeSubStreams()) {
            if (r.frameIndex == frameIndex) return 1;
        }
    }
    if (LayoutState::shared().displayAudioOnlyStream && AudioOnlyTiles::shared().atFrameIndex(frameIndex)) return 1;
    return 0;
}

}  // namespace lumoro::videoengine
