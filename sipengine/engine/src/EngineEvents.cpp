#include "sipengine/engine/EngineEvents.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "sipengine/engine/DebugLog.h"

namespace lumoro {
namespace {

std::atomic<NotifyCallback> notifyCb{nullptr};
std::atomic<ShowWindowCallback> displayWindowCb{nullptr};
thread_local bool threadRegistered = false;

const char* orEmpty(const char* text) { return text ? text : ""; }

}  // namespace

void set_notify_callback(NotifyCallback callback) { notifyCb = callback; }

void set_show_window_callback(ShowWindowCallback callback) { displayWindowCb = callback; }

int post_ui_message(const char* name, const char* p1, const char* p2, const char* p3, const char* p4, const char* p5,
                    const char* p6, const char* p7, const char* p8)
{
    NotifyCallback callback = notifyCb.load();
    if (!callback) return 1;
    name = orEmpty(name);
    p1 = orEmpty(p1), p2 = orEmpty(p2), p3 = orEmpty(p3), p4 = orEmpty(p4);
    p5 = orEmpty(p5), p6 = orEmpty(p6), p7 = orEmpty(p7), p8 = orEmpty(p8);
    printfTrace("post_ui_message func: %s, param1: %s, param2: %s, param3: %s, param4: %s, param5: %s, param6: %s, "
                "param7: %s, param8: %s\n",
                name, p1, p2, p3, p4, p5, p6, p7, p8);
    callback(name, p1, p2, p3, p4, p5, p6, p7, p8);
    return 1;
}

void threadCheck()
{
    if (threadRegistered) return;
    threadRegistered = true;
    printfTrace("Threadname is succesfully registered with PJMedia\n");
}

char* timeStamp(char* buffer)
{
    if (!buffer) return buffer;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == std::time_t(-1) || !localtime_r(&now, &local)) return buffer;
    char stamp[16];
    if (std::strftime(stamp, sizeof stamp, "%y%m%d_%H%M%S", &local) == 13) std::strcat(buffer, stamp);
    return buffer;
}

void print_hello() { printTrace("hello world!\n"); }

void catcher(int sig)
{
    // Only async-signal-safe output here.
    const char* text = nullptr;
    switch (sig) {
    case SIGHUP: text = "catcher(sig): SIGHUP\n"; break;
    case SIGINT: text = "catcher(sig): SIGINT\n"; break;
    case SIGTERM: text = "catcher(sig): SIGTERM\n"; break;
    case SIGKILL: text = "catcher(sig): SIGKILL\n"; break;
    case SIGPIPE: text = "catcher(sig): SIGPIPE\n"; break;
    default: return;
    }
    ssize_t ignored = write(1, text, std::strlen(text));
    (void)ignored;
}

}  // namespace lumoro
