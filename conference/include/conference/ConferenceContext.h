#pragma once
// What the conference records and screens work on: the local store, the
// REST client, the user defaults and the telephony service (calls and
// messages). The process's shared instances unless
// another context was installed (tests and tools install their own). Nothing
// here is owned; each must outlive its use. Main thread only.

namespace plat {
class UserDefaults;
}

namespace lumoro {

class sqlBase;
class lumRestfulAPI;
class phoneCallCenter;

struct ConferenceContext {
    sqlBase* store = nullptr;
    lumRestfulAPI* api = nullptr;
    plat::UserDefaults* defaults = nullptr;
    phoneCallCenter* telephony = nullptr;  // unset: the shared one, made only when a screen calls or sends

    // The installed context, or the shared store, REST client and standard defaults.
    static const ConferenceContext& current();
    // Installs a context; one with unset members falls back to the shared instance for each.
    static void install(const ConferenceContext& context);
    // The installed telephony service, or the shared one.
    static phoneCallCenter& telephonyService();
    // The installed context's REST client (current() fills it in).
    static lumRestfulAPI& restApi() { return *current().api; }
};

}  // namespace lumoro
