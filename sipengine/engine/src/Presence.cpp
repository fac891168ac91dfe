#include "sipengine/engine/Presence.h"

#include <cstdio>
#include <mutex>
#include <map>
#include <vector>

#include "EngineState.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"

namespace lumoro {
namespace {

// Buddy ids and URIs handed out, so lookups and the delete-all need not ask the stack.
struct BuddyBook {
    std::mutex lock;
    std::map<int, std::string> uris;
    std::map<int, void*> userData;
};

BuddyBook& book()
{
    static BuddyBook* b = new BuddyBook();
    return *b;
}

stack::Endpoint* agentFor(const char* operation)
{
    stack::Endpoint* ep = engine::endpoint();
    if (!ep) printfTrace("%s(): uac is not setup. Quit calling...\n", operation);
    return ep;
}

// The primary account publishes its state: to the watchers subscribed to it and by PUBLISH to the server.
int publishStatus(stack::Endpoint& ep, bool online, const std::string& note)
{
    const int account = engine::state().acc_id.load();
    const int status = ep.setOnlineStatus(account, online, note);
    if (status == stack::kSuccess) ep.publish(account, online, note);
    return status;
}

std::string userUri(const char* userId)
{
    engine::EngineState& s = engine::state();
    return "<sip:" + std::string(userId ? userId : "") + "@" + s.text(s.sip_realm) + ">";
}

}  // namespace

namespace engine {

void forgetBuddies()
{
    // The ids belong to the stack instance being torn down; a later agent
    // hands out its own.
    std::lock_guard guard(book().lock);
    book().uris.clear();
    book().userData.clear();
}

}  // namespace engine

char* lumoro_id_to_url(const char* userId, const char* realm, char* out)
{
    if (!out) return out;
    std::snprintf(out, 200, "<sip:%s@%s>", userId ? userId : "", realm ? realm : "");
    return out;
}

int buddy_add(const char* uriText)
{
    stack::Endpoint* ep = agentFor("buddy_add");
    if (!ep) return -1;
    threadCheck();
    const std::string uri = uriText ? uriText : "";
    int buddyId = -1;
    if (ep->buddyAdd(engine::state().acc_id.load(), engine::bareUri(uri), true, &buddyId) != stack::kSuccess) {
        printfTrace("buddy_add, Invalid URI '%s'\n", uri.c_str());
        return -1;
    }
    {
        std::lock_guard guard(book().lock);
        book().uris[buddyId] = uri;
    }
    printfTrace("buddy_add, New buddy '%s' added at index %d\n", uri.c_str(), buddyId + 1);
    return buddyId;
}

int buddy_del(int buddyId)
{
    stack::Endpoint* ep = agentFor("buddy_del");
    if (!ep) return -1;
    printfTrace("buddy_del, buddy id: %d\n", buddyId);
    {
        std::lock_guard guard(book().lock);
        book().uris.erase(buddyId);
        book().userData.erase(buddyId);
    }
    return ep->buddyDel(buddyId);
}

int buddy_find(const char* uriText)
{
    if (!agentFor("buddy_find")) return -1;
    const std::string uri = uriText ? uriText : "";
    std::lock_guard guard(book().lock);
    for (const auto& [id, known] : book().uris) {
        if (known == uri) return id;
    }
    return -1;
}

int get_buddy_count()
{
    if (!agentFor("get_buddy_count")) return -1;
    std::lock_guard guard(book().lock);
    return int(book().uris.size());
}

int buddy_is_valid(int buddyId)
{
    stack::Endpoint* ep = agentFor("buddy_is_valid");
    if (!ep) return -1;
    stack::BuddyState info;
    return ep->buddyGetInfo(buddyId, &info) == stack::kSuccess ? 1 : 0;
}

int enum_buddies(int* ids, unsigned* count)
{
    if (!agentFor("enum_buddies")) return -1;
    if (!ids || !count) return stack::kInvalidArgument;
    std::lock_guard guard(book().lock);
    unsigned written = 0;
    for (const auto& entry : book().uris) {
        if (written == *count) break;
        ids[written++] = entry.first;
    }
    *count = written;
    return stack::kSuccess;
}

int buddy_get_info(int buddyId, stack::BuddyState* info)
{
    stack::Endpoint* ep = agentFor("buddy_get_info");
    if (!ep) return -1;
    return ep->buddyGetInfo(buddyId, info);
}

int buddy_set_user_data(int buddyId, void* data)
{
    if (!agentFor("buddy_set_user_data")) return -1;
    std::lock_guard guard(book().lock);
    if (!book().uris.count(buddyId)) return stack::kInvalidArgument;
    book().userData[buddyId] = data;
    return stack::kSuccess;
}

void* buddy_get_user_data(int buddyId)
{
    if (!agentFor("buddy_get_user_data")) return nullptr;
    std::lock_guard guard(book().lock);
    auto it = book().userData.find(buddyId);
    return it == book().userData.end() ? nullptr : it->second;
}

int buddy_subscribe_pres(int buddyId, int subscribe)
{
    stack::Endpoint* ep = agentFor("buddy_subscribe_pres");
    if (!ep) return -1;
    printfTrace("buddy_subscribe_pres, buddy id: %d\n", buddyId);
    return ep->buddySubscribe(buddyId, subscribe != 0);
}

int buddy_update_pres(int buddyId)
{
    stack::Endpoint* ep = agentFor("buddy_update_pres");
    if (!ep) return -1;
    printfTrace("buddy_update_pres, buddy id: %d\n", buddyId);
    stack::BuddyState info;
    return ep->buddyGetInfo(buddyId, &info);
}

int subscribeToPresence(const char* userId)
{
    if (!agentFor("subscribeToPresence")) return -1;
    return buddy_add(userUri(userId).c_str());
}

int unsubscribeToPresence(const char* userId)
{
    if (!agentFor("unsubscribeToPresence")) return -1;
    return buddy_del(buddy_find(userUri(userId).c_str()));
}

int unsubscribeToAllPresence()
{
    std::vector<int> ids;
    if (engine::endpoint()) {
        std::lock_guard guard(book().lock);
        for (const auto& entry : book().uris) ids.push_back(entry.first);
    }
    printfTrace("unsubscribeToAllPresence, del buddy count: %d\n", int(ids.size()));
    for (int id : ids) buddy_del(id);
    return 0;
}

int setOnlineStatus(int online)
{
    stack::Endpoint* ep = agentFor("setOnlineStatus");
    if (!ep) return -1;
    printfTrace("acc_set_online_status, online: %d\n", online);
    return publishStatus(*ep, online != 0, "");
}

int setOnlineStatusText(int online, int activity, const char* note)
{
    stack::Endpoint* ep = agentFor("setOnlineStatusText");
    if (!ep) return -1;
    printfTrace("acc_set_online_status2, online: %d, activity: %d, note: %s\n", online, activity, note ? note : "");
    return publishStatus(*ep, online != 0, note ? note : "");
}

}  // namespace lumoro
