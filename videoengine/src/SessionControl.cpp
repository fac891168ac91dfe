#include "videoengine/SessionControl.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "StreamReceiver.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/ControlCommand.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/InCallData.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/SessionControlRecord.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr size_t kMaxUpstreamId = 19;
constexpr size_t kMaxPresenterId = 11;
constexpr size_t kMaxLabel = 99;
constexpr int kLabelAllSubStreams = 100;

void send(ConferenceStream& stream, uint16_t command, int32_t value1, int32_t value2, std::string_view text = {})
{
    stream.sendSessionControl(kSessionControlKind, command, value1, value2, text);
}

void raiseUpward(const ConferenceStream& stream, const SessionControlRecord& record, int32_t value1, int32_t value2,
                 const char* logLine)
{
    auto callback = EngineSettings::shared().dataCallback();
    if (!callback) return;
    vtrace(3, "%s", logLine);
    video::CustomerDataFrame frame;
    frame.type = kSessionControlKind;
    frame.command = record.command;
    frame.value1 = value1;
    frame.value2 = value2;
    frame.callId = stream.callId();
    const std::string_view text = record.textView();
    frame.data.assign(text.begin(), text.end());
    callback(frame);
}

// The render size of command 0: twice the tile, or the slot picture when it is at least 640 x 480.
void renderSize(ConferenceStream& stream, const ConferenceStream* primary, int& rw, int& rh, int& slotW, int& slotH)
{
    rw = int(2 * stream.fields().frameWidth);
    rh = int(2 * stream.fields().frameHeight);
    slotW = slotH = 0;
    if (!primary) return;
    const auto slot = const_cast<ConferenceStream*>(primary)->remoteFrames().slot(stream.frameIndex());
    slotW = int(slot.width);
    slotH = int(slot.height);
    if (slotW >= 640 && slotH >= 480) rw = slotW, rh = slotH;
}

void onEncodeSize(ConferenceStream& stream, const SessionControlRecord& r)
{
    StreamFields& f = stream.fields();
    if (f.isDownstream > 1) return;
    if (f.decodeWidth == f.decodeHeight) f.decodeWidth = 640, f.decodeHeight = 480;
    if (f.decodeWidth < r.value1) {
        if (r.value1 >= 1301 && r.value1 <= 1989) f.decodeWidth = 1920, f.decodeHeight = 1080;
        else if (r.value1 >= 781 && r.value1 <= 1289) f.decodeWidth = 1280, f.decodeHeight = 720;
    }
    const auto primary = StreamGroup::shared().primary();
    int rw = 0, rh = 0, slotW = 0, slotH = 0;
    renderSize(stream, primary.get(), rw, rh, slotW, slotH);
    vtrace(3, "pjmedia_vid_handle_size_req, width: %d, height: %d, render_width: %d, render_height: %d", r.value1,
           r.value2, rw, rh);
    if (!primary) return;
    auto choice = SessionControl::encodeSizeModeFor(r.value1, r.value2, rw, rh, int(f.requestedWidth),
                                                    int(f.requestedHeight), int(f.frameWidth), slotW, slotH);
    const std::string_view text = r.textView();
    if (text.size() == 1) {
        LayoutState& layout = LayoutState::shared();
        if (layout.layoutStyle == 0 && f.remoteLayoutStyle == 0) choice.mode = 0;
        const int announced = std::atoi(std::string(text).c_str());
        if (announced != f.remoteLayoutStyle) {
            if (announced != 0) pjmedia_vid_set_display_layout_mode(0);
            f.remoteLayoutStyle = announced;
            vtrace(3, "pjmedia_vid_handle_size_req, remote_layout_style: %d", announced);
        }
    }
    f.encodeSizeMode = choice.mode;
    if (const auto hooks = EngineSettings::shared().encoderHooks(); hooks.bitrateMode) {
        const unsigned mode = choice.highBitRate ? 4 : 1;
        vtrace(3, "pjmedia_vid_handle_size_req, encode_avc_bitrate_mode: %u", mode);
        hooks.bitrateMode(mode);
    }
}

void onStreamInfoRequest(ConferenceStream& stream)
{
    const auto members = StreamGroup::shared().members();
    std::string text;
    int showing = 0, count = 0;
    for (const auto& s : members->secondary) {
        if (!s) continue;
        ++count;
        const std::string item = std::to_string(s->frameIndex()) + ",";
        if (text.size() + item.size() <= kControlTextBytes - 1) text += item;
        if (s->fields().isPresenting) showing = s->frameIndex();
    }
    if (showing == 0 && members->primary && members->primary->fields().isPresenting)
        showing = members->primary->frameIndex();
    vtrace(3, "send_req_stream_info_response count: %d, showing: %d, description: %s", count, showing, text.c_str());
    send(stream, kStreamInfoResponse, 0, showing, text);
}

void onShowStream(ConferenceStream& stream, const SessionControlRecord& r)
{
    StreamFields& f = stream.fields();
    int32_t answer = r.value1;
    std::string text;
    if (r.value1 >= 0 && r.value1 <= 15) {
        bool known = false;
        const auto members = StreamGroup::shared().members();
        for (const auto& s : members->secondary) known = known || (s && s->frameIndex() == r.value1);
        std::lock_guard guard(f.lock);
        auto& list = f.subscriptions;
        if (list.size() >= StreamFields::kMaxSubscriptions) {
            text = "error:1001;msg:too many subscription limit 10";
            answer = 0;
        } else if (std::find(list.begin(), list.end(), r.value1) != list.end()) {
            text = "error:1002;msg:already subscribed";
            answer = 0;
        } else if (known) {
            list.push_back(r.value1);
        }
    } else if (r.value1 == 100 || r.value1 == 101) {
        f.showAll = r.value1 == 100 ? 1 : 0;
        f.showPrimary = r.value2;
    } else if (r.value1 == 102 || r.value1 == 103) {
        f.showAll = 0;
        std::lock_guard guard(f.lock);
        f.subscriptions.clear();
    }
    vtrace(3, "send_encode_size_command showing_index: %d, show_primary: %d, description: %s", answer, r.value2,
           text.c_str());
    send(stream, kStreamInfoResponse, answer, r.value2, text);
}

void onLayoutStyle(ConferenceStream& stream, const SessionControlRecord& r)
{
    if (r.value1 == 0) set_stream_host(stream);
    pjmedia_vid_set_display_layout_mode(r.value1);
}

void onPresenterRequest(ConferenceStream& stream, const SessionControlRecord& r)
{
    vtrace(3, "pjmedia_vid_handle_presenter_request, value1: %d, index: %d", r.value1, stream.frameIndex());
    const auto primary = StreamGroup::shared().primary();
    if (stream.fields().isDownstream != 0) {
        stream.fields().isPresenting = r.value1 != 0 ? 1 : 0;
        if (primary) {
            primary->fields().downShare = r.value1;
            primary->fields().encodeSizeMode = 0;
            send(*primary, kPresenterRequest, r.value1, r.value2);
        }
    } else if (primary) {
        StreamFields& p = primary->fields();
        if (r.value1 != 0) {
            p.activeTalker = stream.frameIndex();
            p.pinnedSpeaker = stream.frameIndex();
            LayoutState& layout = LayoutState::shared();
            if (layout.layoutStyle == 0 && layout.isMeetingHost && layout.audioDesktopOnly)
                pjmedia_vid_set_display_layout_mode(1);
        } else {
            p.activeTalker = 0;
            p.pinnedSpeaker = 0;
        }
    }
    send(stream, kPresenterResponse, r.value1, 0);
}

void onEncodeSizeRequest(ConferenceStream& stream, const SessionControlRecord& r)
{
    const std::string_view text = r.textView();
    vtrace(3, "pjmedia_vid_handle_encode_size_request, value1: %d, value2: %d, presenter: %.*s", r.value1, r.value2,
           int(text.size()), text.data());
    StreamFields& f = stream.fields();
    uint32_t width = uint32_t(std::max(r.value1, 0)), height = uint32_t(std::max(r.value2, 0));
    if (f.isDownstream <= 1) {
        width = std::min(width, 2 * f.frameWidth);
        height = std::min(height, 2 * f.frameHeight);
    }
    f.requestedWidth = width;
    f.requestedHeight = height;
    if (!text.empty() && text.size() <= kMaxPresenterId) {
        {
            std::lock_guard guard(f.lock);
            f.presenterId.assign(text);
        }
        LayoutState::shared().hostLayoutStyle = std::atoi(std::string(text).c_str());
    }
}

void onVideoCount(ConferenceStream& stream, const SessionControlRecord& r)
{
    StreamFields& f = stream.fields();
    if (f.isDownstream > 1) return;
    vtrace(3, "pjmedia_vid_handle_notify_vid_count_request, count: %d, presenter_count: %d, stream: %d", r.value1,
           r.value2, stream.callId());
    StreamGroup& group = StreamGroup::shared();
    const int before = group.pictureCount();
    const uint32_t previous = f.pictureCount.exchange(uint32_t(std::max(r.value1, 0)));
    f.presenterCount = uint32_t(std::max(r.value2, 0));
    if (previous == f.pictureCount || LayoutState::shared().layoutStyle != 6) return;
    const int after = group.pictureCount();
    const bool dropped = after < before && (after == 4 || after == 9 || after == 16 || after == 25);
    const bool rose = after > before && (after == 5 || after == 10 || after == 17 || after == 26);
    if (dropped || rose) {
        if (const auto primary = group.primary()) primary->remoteFrames().clearDisplayValues();
    }
}

void onLabel(ConferenceStream& stream, const SessionControlRecord& r)
{
    const std::string label(r.textView().substr(0, kMaxLabel));
    if (r.value1 == kLabelAllSubStreams && r.value2 >= 13 && r.value2 <= 59) {
        if (SubStreamReceiver* sub = stream.receiver().existingSubStream(r.value2 % 12)) {
            std::lock_guard guard(sub->labelLock);
            sub->label = label;
        }
    } else if (r.value1 >= 0 && r.value1 < StreamFields::kLabelSlots) {
        std::lock_guard guard(stream.fields().lock);
        stream.fields().labels[size_t(r.value1)] = label;
    }
}

void onCallAction(ConferenceStream& stream, const SessionControlRecord& r)
{
    const std::string target(r.textView());
    vtrace(3, "pjmedia_vid_handle_call_action_request, value1: %d, index: %d, text: %s", r.value1,
           stream.frameIndex(), target.c_str());
    if (target == "all" || (!target.empty() && target == EngineSettings::shared().user()))
        raiseUpward(stream, r, r.value1, r.value2, "pjmedia_vid_handle_call_action_request, calling back to upper layer");
    const auto members = StreamGroup::shared().members();
    for (const auto& s : members->secondary) {
        if (s && s.get() != &stream && !s->quitting()) send(*s, kCallAction, r.value1, r.value2, target);
    }
}

void onVideoFormat(ConferenceStream& stream, const SessionControlRecord& r)
{
    const std::string text(r.textView());
    vtrace(3, "pjmedia_vid_handle_vid_format_request, value1: %d, index: %d, text: %s", r.value1, stream.frameIndex(),
           text.c_str());
    if (r.value1 == 1 || r.value1 == 0) stream.setUseH265(r.value1 == 1);
}

void onSessionControl(ConferenceStream& stream, const SessionControlRecord& r)
{
    switch (r.command) {
    case kEncodeSizeCommand: onEncodeSize(stream, r); break;
    case kStreamInfoRequest: onStreamInfoRequest(stream); break;
    case kStreamInfoResponse:
        raiseUpward(stream, r, r.value1, r.value2, "pjmedia_vid_handle_stream_info_rsp, calling back to upper layer");
        break;
    case kShowStreamRequest: onShowStream(stream, r); break;
    case kLayoutStyleCommand: onLayoutStyle(stream, r); break;
    case kPresenterRequest: onPresenterRequest(stream, r); break;
    case kParticipantRequest: pjmedia_vid_handle_participant_request(&stream, std::string(r.textView()), r.value1 != 0); break;
    case kSwitchUpstream:
        raiseUpward(stream, r, 0, 0, "pjmedia_vid_handle_stream_info_rsp, calling back to upper layer");
        break;
    case kEncodeSizeRequest: onEncodeSizeRequest(stream, r); break;
    case kVideoCount: onVideoCount(stream, r); break;
    case kLabelCommand: onLabel(stream, r); break;
    case kCallAction: onCallAction(stream, r); break;
    case kVideoFormat: onVideoFormat(stream, r); break;
    case kResetCommand:
        stream.receiver().reset();
        vtrace(3, "pjmedia_vid_handle_reset_request, reset jitter buffer");
        break;
    case kSubStreamExit:
        if (r.value1 >= 13 && r.value1 <= 59) {
            if (SubStreamReceiver* sub = stream.receiver().existingSubStream(r.value1 % 12)) sub->inUse = false;
        }
        vtrace(3, "pjmedia_vid_handle_exstream_exit_request, reset jitter buffer");
        break;
    default: break;  // 12, 14 and unknown commands: nothing
    }
}

}  // namespace

void SessionControl::onControlPacket(ConferenceStream& stream, const uint8_t* packet, size_t size)
{
    stream.count(StreamCounter::ControlRecords);
    const uint8_t* record = packet + kRtpHeaderBytes;
    const size_t available = size - kRtpHeaderBytes;
    if (size < kControlPacketBytes) {
        vtracePeer("on_rx_cmd, size too small, size: %zu", size);
        stream.count(StreamCounter::ShortRecords);
    }
    const uint8_t kind = available > 0 ? record[0] : 0;
    if (kind == kFileTransferKind) {
        InCallData::onDataRecord(stream, record, available);
        return;
    }
    const SessionControlRecord r = SessionControlRecord::decode(record, available);
    if (kind == kRemoteControlKind) InCallData::onRemoteControl(stream, r, record, available);
    else if (kind == kSessionControlKind) onSessionControl(stream, r);
}

SessionControl::EncodeSizeChoice SessionControl::encodeSizeModeFor(int w, int h, int rw, int rh, int qw, int qh,
                                                                   int tileWidth, int slotWidth, int slotHeight)
{
    if (rw - qw == w && qw != w && (rw - qh == h || rh - qh == h)) return {3, false};
    if (rw * 4 / 5 == w) return {3, false};
    if (rw - 2 * qw == w && qw != w && rw - 2 * qh == h) return {4, false};
    if (rw - qw == w && qw != w && rh - qh == h) return {4, false};
    if (rw / 4 >= w && rh / 4 >= h) return {2, true};
    if (rw / 2 >= w && rh / 2 >= h) return {1, false};
    if (w < (2 * tileWidth) / 3) return {2, true};
    if (w >= rw && h >= rh) return {0, false};
    if (slotWidth <= w || slotHeight <= h) return {0, false};
    if (rw * 9 / 10 + 2 < w || rh * 9 / 10 + 2 < h) {
        vtrace(3, "pjmedia_vid_handle_size_req, encode size = 1, 2,width: %d, width1: %d", w, rw);
        return {2, false};
    }
    return {5, false};
}

void pjmedia_vid_send_presenter_request(ConferenceStream& stream, int isPresenter, int value2)
{
    stream.fields().encodeSizeMode = 0;
    send(stream, kPresenterRequest, isPresenter, value2);
}

void pjmedia_vid_send_switch_upstream_request(ConferenceStream& stream, const std::string& participant)
{
    send(stream, kSwitchUpstream, 0, 0, participant.substr(0, kMaxUpstreamId));
}

void send_notification_of_vid_count()
{
    const auto members = StreamGroup::shared().members();
    int count = 1, presenters = 0;
    for (const auto& s : members->secondary) {
        if (!s || s->fields().isDownstream > 1) continue;
        ++count;
        presenters += int(s->fields().presenterCount);
    }
    members->forEach([&](ConferenceStream& s) { send(s, kVideoCount, count, presenters); });
}

void pjmedia_vid_broadcast_reset_jbuf()
{
    StreamGroup::shared().members()->forEach([](ConferenceStream& s) { send(s, kResetCommand, 1, 1); });
}

void pjmedia_vid_send_participant_request(ConferenceStream& stream, const ParticipantRecord& record)
{
    send(stream, kParticipantRequest, 1, 0, record.text());
}

void pjmedia_vid_send_existing_participant_info(ConferenceStream& stream)
{
    for (const auto& text : ParticipantTree::shared().existing()) send(stream, kParticipantRequest, 1, 0, text);
}

void pjmedia_vid_send_local_participant_request(const ParticipantRecord& record, bool join)
{
    pjmedia_vid_handle_participant_request(nullptr, record.text(), join);
}

void pjmedia_vid_handle_participant_request(ConferenceStream* from, const std::string& text, bool join)
{
    const std::string kept = ParticipantTree::shared().handle(text, join);
    StreamGroup::shared().members()->forEach([&](ConferenceStream& s) {
        if (&s != from) send(s, kParticipantNotice, join ? 1 : 0, 0, kept);
    });
}

void set_stream_host(ConferenceStream& stream)
{
    LayoutState::shared().isHost = 0;
    // The host's own call (its main and slides lines) is no downstream leg.
    const auto hostsCall = [&](const ConferenceStream& s) {
        return &s == &stream || (s.callId() >= 0 && s.callId() == stream.callId());
    };
    StreamGroup::shared().members()->forEach(
        [&](ConferenceStream& s) { s.fields().isDownstream = hostsCall(s) ? 0 : 1; });
    stream.fields().isDownstream = 0;
}

void pjmedia_vid_send_req_stream_info(ConferenceStream& stream)
{
    if (stream.quitting()) return;
    vtrace(3, "pjmedia_vid_send_req_stream_info");
    vtrace(3, "send_req_stream_info_command ");
    send(stream, kStreamInfoRequest, 0, 0);
}

void pjmedia_vid_send_req_show_stream(ConferenceStream& stream, int index, int showPrimary)
{
    vtrace(3, "pjmedia_vid_send_req_show_stream, show_index: %d, show_primary: %d", index, showPrimary);
    vtrace(3, "send_encode_size_command show_index: %d", index);
    stream.fields().showPrimary = showPrimary;
    stream.fields().dsPassthrough = index == 100 ? 1 : 0;
    send(stream, kShowStreamRequest, index, showPrimary);
}

void pjmedia_vid_send_call_action_command(ConferenceStream& stream, int action, int parameter, const std::string& target)
{
    vtrace(3, "pjmedia_vid_send_call_action_command, action: %d, param: %d, target: %s", action, parameter,
           target.c_str());
    vtrace(3, "pjmedia_vid_send_call_action_request action: %d, param: %d, target: %s", action, parameter,
           target.c_str());
    send(stream, kCallAction, action, parameter, target);
}

int pjmedia_vid_stream_update_video_label()
{
    const auto primary = StreamGroup::shared().primary();
    if (LayoutState::shared().layoutStyle != 0 || !primary) return 0;
    const std::string label = EngineSettings::shared().label();
    vtrace(3, "pjmedia_vid_stream_update_video_label");
    vtrace(3, "pjmedia_vid_stream_update_video_label, 1.1 label: %s", label.c_str());
    vtrace(4, "pjmedia_vid_update_vid_label_request index: %d, index2: %d", 0, 0);
    send(*primary, kLabelCommand, 0, 0, label);
    return 0;
}

}  // namespace lumoro::videoengine
