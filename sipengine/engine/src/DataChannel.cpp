#include "sipengine/engine/DataChannel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "EngineHooks.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"

namespace lumoro {
namespace {

int sendFrame(int callId, const video::CustomerDataFrame& frame)
{
    return pjsua_vid_send_user_custom_data_frame(callId, frame);
}

video::CustomerDataFrame frameOf(int type, int command, int value1 = 0, int value2 = 0)
{
    video::CustomerDataFrame frame;
    frame.type = type;
    frame.command = command;
    frame.value1 = value1;
    frame.value2 = value2;
    frame.callId = 0;
    return frame;
}

// At most `length` bytes of `text`, never past its end.
std::vector<uint8_t> textBytes(const char* text, int length)
{
    if (!text || length <= 0) return {};
    const size_t size = strnlen(text, size_t(length));
    return std::vector<uint8_t>(text, text + size);
}

std::string decimal(int value) { return std::to_string(value); }

// The frame's data up to its first NUL, at most `max` characters.
std::string dataText(const video::CustomerDataFrame& frame, size_t max)
{
    const auto end = std::find(frame.data.begin(), frame.data.end(), uint8_t(0));
    const size_t length = std::min(size_t(end - frame.data.begin()), max);
    return std::string(frame.data.begin(), frame.data.begin() + long(length));
}

void remoteControl(const video::CustomerDataFrame& f)
{
    static const char* const names[] = {"onRemoteControlReq", "onRemoteControlRsp", "onRemoteControlMouse",
                                        "onRemoteControlKey"};
    if (f.command < 0 || f.command > 3) return;
    const std::string text = f.command >= 2 ? dataText(f, f.data.size()) : std::string();
    post_ui_message(names[f.command], decimal(f.callId).c_str(), decimal(f.value1).c_str(),
                    decimal(f.value2).c_str(), text.c_str());
}

void streamCommand(const video::CustomerDataFrame& f)
{
    const std::string call = decimal(f.callId);
    switch (f.command) {
    case 4:
        post_ui_message("onVidStreamInfoRsp", call.c_str(), decimal(f.value1).c_str(), decimal(f.value2).c_str(),
                        dataText(f, f.data.size()).c_str());
        break;
    case 15: post_ui_message("onUpStreamSwitchReq", call.c_str(), dataText(f, 19).c_str()); break;
    case 23:
        post_ui_message("onVidStreamActionReq", call.c_str(), decimal(f.value1).c_str(), decimal(f.value2).c_str(),
                        dataText(f, f.data.size()).c_str());
        break;
    default: break;
    }
}

}  // namespace

int request_remote_control(int callId, int value) { return sendFrame(callId, frameOf(1, 0, value)); }

int send_remote_control_response(int callId, int value1, int value2)
{
    return sendFrame(callId, frameOf(1, 1, value1, value2));
}

int send_mouse_data(int callId, int length, const char* text)
{
    video::CustomerDataFrame frame = frameOf(1, 2);
    frame.data = textBytes(text, length);
    return sendFrame(callId, frame);
}

int send_keyboard_data(int callId, int length, const char* text)
{
    video::CustomerDataFrame frame = frameOf(1, 3);
    frame.data = textBytes(text, length);
    return sendFrame(callId, frame);
}

int sendCustomerData(int callId, const video::CustomerDataFrame& frame)
{
    CallSession* session = get_session(callId);
    if (!session) {
        printfTrace("Invalid call id: %d\n", callId);
        return 1;
    }
    if (session->video_win_id < 0) return 0;
    session->video_stream = nullptr;
    printfTrace("sendCustomerData: callid:%d\n", callId);
    void* stream = nullptr;
    if (pjsua_vid_win_get_stream(callId, &stream) != 0) {
        printfTrace("sendCustomerData: call is not ready\n");
        return 0;
    }
    session->video_stream = stream;
    if (!stream) return 0;
    pjsua_vid_send_user_custom_data_frame(callId, frame);
    return 1;
}

int request_vid_stream_info(int callId) { return pjsua_vid_send_req_stream_info(callId); }

int request_show_main_screen(int callId) { return pjsua_vid_send_req_show_stream(callId, 101, 1); }

int request_show_desktopshare(int callId) { return pjsua_vid_send_req_show_stream(callId, 100, 0); }

int send_switch_upstream_request(int callId, const char* participant)
{
    pjsua_vid_send_switch_upstream_request(callId, participant ? participant : "");
    return 0;
}

int send_call_action_command(int callId, int action, int param, const char* target)
{
    printfTrace("send_call_action_command,call_id : %d,action: %d, target: %s\n", callId, action,
                target ? target : "");
    pjsua_vid_send_call_action_command(callId, action, param, target ? target : "");
    return 0;
}

void send_data_control_request() {}

int sendDesktopShareNotify() { return 0; }

void onCustomerDataCallback(const video::CustomerDataFrame& frame)
{
    printfTrace("onCustomerDataCallback, type: %d, command_type: %d\n", frame.type, frame.command);
    switch (frame.type) {
    case 2: engine::onFileTransferFrame(frame); break;
    case 1: remoteControl(frame); break;
    case 0: streamCommand(frame); break;
    default: {
        const size_t length = std::min(frame.data.size(), size_t(199));
        const std::string text = dataText(frame, length);
        post_ui_message("onUserData", decimal(frame.type).c_str(), decimal(frame.sequence).c_str(),
                        decimal(int(frame.data.size())).c_str(), text.c_str());
        break;
    }
    }
}

namespace engine {

void registerDataReceiver(int callId)
{
    pjsua_vid_stream_set_customer_data_callback(callId, [callId](const video::CustomerDataFrame& received) {
        // The conference video engine names the stream's call itself; the plain stream leaves it to us.
        if (received.callId >= 0) {
            onCustomerDataCallback(received);
            return;
        }
        video::CustomerDataFrame frame = received;
        frame.callId = callId;
        onCustomerDataCallback(frame);
    });
}

}  // namespace engine
}  // namespace lumoro
