#include "videoengine/GroupEnquiries.h"

#include "videoengine/ConferenceStream.h"
#include "videoengine/LayoutState.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"
#include "videoengine/VideoCounts.h"

namespace lumoro::videoengine {

int pjmedia_vid_get_session_count() { return compositionCount(*StreamGroup::shared().members()); }

int pjmedia_vid_get_vid_count() { return tileCount(*StreamGroup::shared().members()); }

int pjmedia_vid_get_ex_stream_count(const ConferenceStream* stream) { return stream ? stream->subStreamsInUse() : 0; }

int pjmedia_vid_get_total_attendee_count()
{
    int count = 0;
    StreamGroup::shared().members()->forEach([&count](ConferenceStream& s) { count += int(s.fields().pictureCount); });
    vtrace(3, "pjmedia_vid_get_total_attendee_count, count: %d", count);
    return count;
}

int pjmedia_vid_get_is_small_screen()
{
    if (LayoutState::shared().layoutStyle != 0) return 1;
    const auto primary = StreamGroup::shared().primary();
    return primary && primary->fields().encodeSizeMode != 0 ? 1 : 0;
}

int pjmedia_vid_get_stream_stopped()
{
    const auto primary = StreamGroup::shared().primary();
    return !primary || primary->quitting() ? 1 : 0;
}

ParticipantRecord pjmedia_vid_stream_get_participant_info()
{
    vtrace(3, "pjmedia_vid_stream_get_participant_info,");
    return ParticipantTree::shared().root();
}

}  // namespace lumoro::videoengine
