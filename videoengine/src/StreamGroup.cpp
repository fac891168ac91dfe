#include "videoengine/StreamGroup.h"

#include <algorithm>

#include "StreamReceiver.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/ControlCommand.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/SessionControl.h"
#include "videoengine/SessionControlRecord.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr int kGridStyle = 6;

int atLeastOne(uint32_t count) { return std::max<int>(int(count), 1); }

// The requested size of the primary in the grid for a picture count.
void gridSizeFor(int count, uint32_t w, uint32_t h, uint32_t& width, uint32_t& height)
{
    if (count < 5) width = w, height = h;
    else if (count <= 9) width = 2 * w / 3, height = 2 * h / 3;
    else if (count <= 16) width = w / 2, height = h / 2;
    else if (count <= 25) width = 2 * w / 5, height = 2 * h / 5;
    else width = w / 3, height = h / 3;
}

int extraReceivers(const GroupMembers& m) { return m.primary ? m.primary->receiver().subStreamsInUse() : 0; }

int pictureCountOf(const GroupMembers& m)
{
    int count = m.primary ? int(m.primary->fields().pictureCount) : 0;
    for (const auto& s : m.secondary) {
        if (s) count += int(s->fields().pictureCount);
    }
    return count + extraReceivers(m);
}

// The count the grid rules use: every stream as at least one picture.
int gridCountOf(const GroupMembers& m, bool withJoining)
{
    int count = m.primary ? atLeastOne(m.primary->fields().pictureCount) + (withJoining ? 1 : 0) : 1;
    for (const auto& s : m.secondary) {
        if (s) count += atLeastOne(s->fields().pictureCount);
    }
    return count + extraReceivers(m);
}

}  // namespace

void GroupMembers::forEach(const std::function<void(ConferenceStream&)>& visit) const
{
    if (primary) visit(*primary);
    for (const auto& s : secondary) {
        if (s) visit(*s);
    }
}

int GroupMembers::lowestSecondary() const
{
    for (int i = 0; i < kSecondarySlots; ++i) {
        if (secondary[size_t(i)]) return i;
    }
    return -1;
}

StreamGroup& StreamGroup::shared()
{
    static StreamGroup* group = new StreamGroup();  // lives to the process end
    return *group;
}

StreamGroup::StreamGroup() : members_(std::make_shared<GroupMembers>()) {}

std::shared_ptr<const GroupMembers> StreamGroup::members() const
{
    std::lock_guard guard(lock_);
    return members_;
}

std::shared_ptr<ConferenceStream> StreamGroup::primary() const { return members()->primary; }

int StreamGroup::secondaryCount() const { return members()->secondaryCount; }

std::shared_ptr<ConferenceStream> StreamGroup::slidesStream() const
{
    std::lock_guard guard(lock_);
    return slides_.lock();
}

int StreamGroup::pictureCount() const { return pictureCountOf(*members()); }

void StreamGroup::publish(std::shared_ptr<const GroupMembers> members)
{
    std::lock_guard guard(lock_);
    members_ = std::move(members);
}

void StreamGroup::join(const std::shared_ptr<ConferenceStream>& stream)
{
    std::lock_guard change(changes_);
    if (stream->isSlidesStream()) {
        std::lock_guard guard(lock_);
        slides_ = stream;
    }
    auto next = std::make_shared<GroupMembers>(*members());
    LayoutState& layout = LayoutState::shared();
    if (layout.layoutStyle == kGridStyle) joinLayoutSix(*next);
    if (!next->primary) {
        vtrace(3, "vid_group_add_vid_stream, add primary: %d", stream->callId());
        next->primary = stream;
        layout.vidCallStarted = 1;
        layout.layoutStyle = 0;
        publish(next);
        stream->setAsPrimary(true, stream.get());
        return;
    }
    auto free = std::find(next->secondary.begin(), next->secondary.end(), nullptr);
    if (free == next->secondary.end()) {
        const int count = pictureCountOf(*next);
        vtrace(3, "vid_group_add_vid_stream, no free secondary slot, picture count: %d", count);
        if (count == 25 || count == 16 || count == 9 || (count == 4 && layout.layoutStyle == kGridStyle))
            next->primary->remoteFrames().clearDisplayValues();
        return;
    }
    const int slot = int(free - next->secondary.begin());
    *free = stream;
    ++next->secondaryCount;
    stream->slot_ = slot;
    stream->fields().isConf = next->primary->fields().isConf.load();
    stream->fields().requestedWidth = 0;
    stream->fields().requestedHeight = 0;
    stream->setAsPrimary(false, next->primary.get());
    vtrace(3, "vid_group_add_secondary_vid_stream, i: %d", slot);
    publish(next);
}

void StreamGroup::joinLayoutSix(const GroupMembers& members)
{
    if (!members.primary) return;
    ConferenceStream& primary = *members.primary;
    const int count = gridCountOf(members, true);
    uint32_t width = 0, height = 0;
    gridSizeFor(count, primary.fields().frameWidth, primary.fields().frameHeight, width, height);
    primary.fields().requestedWidth = width;
    primary.fields().requestedHeight = height;
    if (auto hook = LayoutState::shared().onLayoutApplied()) {
        const int passes = count < 5 ? 1 : 2;
        for (int i = 0; i < passes; ++i) hook(kGridStyle);
    }
}

void StreamGroup::leave(ConferenceStream& stream)
{
    std::lock_guard change(changes_);
    const auto current = members();
    GroupMembers next = *current;
    if (next.primary.get() == &stream) {
        leaveAsPrimary(stream, std::move(next));
    } else if (stream.slot_ >= 0 && next.secondary[size_t(stream.slot_)].get() == &stream) {
        leaveAsSecondary(stream, std::move(next));
    } else {
        stream.slot_ = -1;  // never had a place
        return;
    }
    afterLeave(*members());
}

void StreamGroup::leaveAsPrimary(ConferenceStream& stream, GroupMembers next)
{
    vtrace(3, "vid_group_remove_vid_stream, remove primary");
    const int oldIndex = stream.frameIndex_;
    const int oldTalker = stream.fields().activeTalker;
    stream.remoteFrames().release(oldIndex);
    stream.isPrimary_ = false;
    next.primary.reset();
    for (auto& s : next.secondary) {
        if (s) s->frameIndex_ = -1;
    }
    const int lowest = next.lowestSecondary();
    if (lowest < 0) {
        publish(std::make_shared<GroupMembers>(std::move(next)));
        return;
    }
    std::shared_ptr<ConferenceStream> moved = std::move(next.secondary[size_t(lowest)]);
    --next.secondaryCount;
    moved->slot_ = -1;
    moved->frameIndex_ = -1;
    // The new primary goes on where the old one's numbers left off, well clear of them.
    moved->channel().setLastSequence(uint16_t(stream.channel().lastSequence() + 200));
    next.primary = moved;
    auto published = std::make_shared<GroupMembers>(std::move(next));
    publish(published);
    moved->setAsPrimary(true, moved.get());
    vtrace(3, "vid_group_remove_vid_stream, move secondary to primary, %d, frame index: %d", lowest,
           moved->frameIndex());
    published->forEach([](ConferenceStream& s) { s.sendSessionControl(kSessionControlKind, kResetCommand, 1, 1, ""); });
    for (const auto& s : published->secondary) {
        if (s) s->setAsPrimary(false, moved.get());
    }
    moved->fields().activeTalker = oldTalker == oldIndex ? moved->frameIndex() : oldTalker;
    if (auto callback = EngineSettings::shared().primaryChange()) callback(moved->callId());
}

void StreamGroup::leaveAsSecondary(ConferenceStream& stream, GroupMembers next)
{
    const int slot = stream.slot_;
    vtrace(3, "vid_group_remove_vid_stream, remove secondary, index: %d, stream: %d, %d", slot, stream.callId(),
           stream.frameIndex());
    next.secondary[size_t(slot)].reset();
    --next.secondaryCount;
    stream.slot_ = -1;
    if (next.primary) {
        ConferenceStream& primary = *next.primary;
        primary.remoteFrames().release(stream.frameIndex_);
        primary.remoteFrames().clearSize(stream.frameIndex_);
        if (primary.fields().activeTalker == stream.frameIndex_) primary.fields().activeTalker = primary.frameIndex();
    }
    stream.frameIndex_ = -1;
    auto published = std::make_shared<GroupMembers>(std::move(next));
    publish(published);
    LayoutState& layout = LayoutState::shared();
    if (pictureCountOf(*published) == 0) layout.pauseDisplayVideo = 0;
    if (layout.layoutStyle != kGridStyle || !published->primary) return;
    const int count = gridCountOf(*published, false);
    const uint32_t w = published->primary->fields().frameWidth, h = published->primary->fields().frameHeight;
    uint32_t width = 0, height = 0;
    switch (count) {
    case 5: width = w, height = h; break;
    case 10: width = 2 * w / 3, height = 2 * h / 3; break;
    case 17: width = w / 2, height = h / 2; break;
    case 26: width = 2 * w / 5, height = 2 * h / 5; break;
    case 37: width = w / 3, height = h / 3; break;
    default: return;
    }
    const std::string presenter;
    published->forEach([&](ConferenceStream& s) {
        if (s.quitting()) return;
        vtrace(3, "pjmedia_vid_set_encode_size_request width: %u, height: %u, presenter_id: %s", width, height,
               presenter.c_str());
        s.sendSessionControl(kSessionControlKind, kEncodeSizeRequest, int32_t(width), int32_t(height), presenter);
    });
}

void StreamGroup::afterLeave(const GroupMembers& members)
{
    LayoutState& layout = LayoutState::shared();
    const int count = pictureCountOf(members);
    if (count > 1) {
        if (auto hook = layout.onLayoutApplied()) hook(layout.layoutStyle);
    }
    if (members.primary && (count == 8 || count == 15 || count == 24 || (count == 3 && layout.layoutStyle == kGridStyle)))
        members.primary->remoteFrames().clearDisplayValues();
    if (count == 1 && layout.layoutStyle == kGridStyle && layout.layoutStyleDemo == 1) pjmedia_vid_set_display_layout_mode(0);
    if (count == 0) {
        layout.pauseDisplayVideo = 0;
        layout.vidCallStarted = 0;
    }
}

}  // namespace lumoro::videoengine
