// A second engine of ours as a test peer: it sets up the SIP engine for one
// account, writes every engine event as a line and takes commands
// on standard input, one per line, fields separated by tabs:
//   call NUMBER VIDEO | answer CALL VIDEO | hangup CALL
//   remote_control CALL VALUE | remote_control_rsp CALL V1 V2 | mouse CALL TEXT | key CALL TEXT
//   switch_upstream CALL TEXT | call_action CALL ACTION PARAM TARGET | stream_info CALL
//   show_main CALL | show_ds CALL | frame CALL TYPE COMMAND V1 V2 SEQ DATA
//   send_file CALL PATH NAME | answer_file CALL TRANSFER ACCEPT | quit
// Protocol lines go to descriptor 3 (standard output when it is not open):
// "READY", "EVENT<TAB>name<TAB>p1 ... p8" (tabs and line breaks of the
// texts as \t and \n), "RESULT<TAB>command<TAB>value".
// Arguments: USER PASSWORD DOMAIN PROXY_PORT.

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/core/PlainMainLoop.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/DataChannel.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/FileTransfer.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "sipengine/engine/VideoDevices.h"
#include "sipengine/media/SoundDevice.h"
#include "sipengine/video/CameraCatalog.h"
#include "testsupport/SilentSoundDevices.h"

using namespace lumoro;

namespace {

std::mutex outputLock;
FILE* protocol = stdout;

std::string escaped(const char* text)
{
    std::string out;
    for (const char* c = text; c && *c; ++c) {
        if (*c == '\t') out += "\\t";
        else if (*c == '\n') out += "\\n";
        else if (*c == '\\') out += "\\\\";
        else out += *c;
    }
    return out;
}

void say(const std::string& line)
{
    std::lock_guard guard(outputLock);
    std::fputs((line + "\n").c_str(), protocol);
    std::fflush(protocol);
}

void onEvent(const char* name, const char* p1, const char* p2, const char* p3, const char* p4, const char* p5,
             const char* p6, const char* p7, const char* p8)
{
    std::string line = "EVENT\t" + escaped(name);
    for (const char* p : {p1, p2, p3, p4, p5, p6, p7, p8}) line += "\t" + escaped(p);
    say(line);
}

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) out.push_back(field);
    return out;
}

int number(const std::vector<std::string>& f, size_t index)
{
    return index < f.size() ? std::atoi(f[index].c_str()) : 0;
}

std::string text(const std::vector<std::string>& f, size_t index) { return index < f.size() ? f[index] : ""; }

// Runs one command; the value it answers.
int run(const std::vector<std::string>& f, const std::string& realm)
{
    const std::string& c = f[0];
    const int call = number(f, 1);
    if (c == "call") return makecall(text(f, 1).c_str(), "", realm.c_str(), number(f, 2), 0);
    if (c == "answer") return answercall(call, 200, number(f, 2));
    if (c == "hangup") return hangcall(call, 1);
    if (c == "remote_control") return request_remote_control(call, number(f, 2));
    if (c == "remote_control_rsp") return send_remote_control_response(call, number(f, 2), number(f, 3));
    if (c == "mouse") return send_mouse_data(call, int(text(f, 2).size()), text(f, 2).c_str());
    if (c == "key") return send_keyboard_data(call, int(text(f, 2).size()), text(f, 2).c_str());
    if (c == "switch_upstream") return send_switch_upstream_request(call, text(f, 2).c_str());
    if (c == "call_action") return send_call_action_command(call, number(f, 2), number(f, 3), text(f, 4).c_str());
    if (c == "stream_info") return request_vid_stream_info(call);
    if (c == "show_main") return request_show_main_screen(call);
    if (c == "show_ds") return request_show_desktopshare(call);
    if (c == "frame") {
        video::CustomerDataFrame frame;
        frame.type = number(f, 2);
        frame.command = number(f, 3);
        frame.value1 = number(f, 4);
        frame.value2 = number(f, 5);
        frame.sequence = number(f, 6);
        const std::string data = text(f, 7);
        frame.data.assign(data.begin(), data.end());
        return sendCustomerData(call, frame);
    }
    if (c == "send_file") return start_send_file(call, text(f, 2).c_str(), text(f, 3).c_str(), 0);
    if (c == "answer_file") return answer_file_transfer(call, number(f, 2), number(f, 3));
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s USER PASSWORD DOMAIN PROXY_PORT\n", argv[0]);
        return 2;
    }
    if (FILE* lines = ::fdopen(3, "w")) protocol = lines;
    plat::PlainMainLoop loop;
    setTraceOutput(stderr);
    const std::string user = argv[1], password = argv[2], domain = argv[3], port = argv[4];
    plat::UserDefaults::standard().set(
        video::kVirtualCamerasKey,
        plat::Value::array({plat::Value{{"name", "Peer Camera"}, {"pattern", "testsrc2=size=320x240:rate=15"}}}));
    testsupport::useSilentSoundDevices();
    set_notify_callback(&onEvent);
    mainVideoSettings().p2p = 0;
    if (setupuac(0, user.c_str(), password.c_str(), domain.c_str(), "127.0.0.1", 1, user.c_str(), "UDP", port.c_str(),
                 "") != 0) {
        std::fprintf(stderr, "engine peer: set-up failed\n");
        return 1;
    }
    videoSetSettings(320, 240, 15, 0);
    say("READY");
    std::atomic<bool> quit{false};
    std::thread commands([&] {
        std::string line;
        while (!quit && std::getline(std::cin, line)) {
            const auto f = fields(line);
            if (f.empty()) continue;
            if (f[0] == "quit") break;
            say("RESULT\t" + f[0] + "\t" + std::to_string(run(f, domain)));
        }
        quit = true;
        plat::dispatchMain([&loop] { loop.stop(); });
    });
    loop.run();
    commands.join();
    teardownuac();
    drainTrace(2);
    return 0;
}
