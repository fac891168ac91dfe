#pragma once
// The one channel from the engine to the layer above: an event name and
// eight texts, delivered synchronously on the raising thread. Unused
// parameters are empty texts, never null; the texts live for the call only.

namespace lumoro {

using NotifyCallback = void (*)(const char* name, const char* p1, const char* p2, const char* p3, const char* p4,
                                const char* p5, const char* p6, const char* p7, const char* p8);
using ShowWindowCallback = void (*)();

void set_notify_callback(NotifyCallback callback);
void set_show_window_callback(ShowWindowCallback callback);
int post_ui_message(const char* name, const char* p1 = "", const char* p2 = "", const char* p3 = "",
                    const char* p4 = "", const char* p5 = "", const char* p6 = "", const char* p7 = "",
                    const char* p8 = "");
// Registers the calling thread with the stack once (the stack marshals every
// operation onto its own thread, so this only notes and logs the thread).
void threadCheck();
char* timeStamp(char* buffer);
void print_hello();
void catcher(int sig);

}  // namespace lumoro
