#pragma once
// Buddies (SUBSCRIBE/NOTIFY for presence) and the own published state.

#include "sipengine/stack/StackTypes.h"

namespace lumoro {

int subscribeToPresence(const char* userId);
int unsubscribeToPresence(const char* userId);
int unsubscribeToAllPresence();
int setOnlineStatus(int online);
int setOnlineStatusText(int online, int activity, const char* note);
char* lumoro_id_to_url(const char* userId, const char* realm, char* out);
int buddy_add(const char* uri);
int buddy_del(int buddyId);
int buddy_find(const char* uri);
int get_buddy_count();
// 1 when the id names a buddy of the running agent.
int buddy_is_valid(int buddyId);
// Writes up to *count buddy ids; *count becomes the number written. 0, or -1 when not set up.
int enum_buddies(int* ids, unsigned* count);
// The stack's view of a buddy. 0, or the stack's refusal; -1 when not set up.
int buddy_get_info(int buddyId, stack::BuddyState* info);
// A pointer the caller keeps with a buddy (the engine does not touch it).
int buddy_set_user_data(int buddyId, void* data);
void* buddy_get_user_data(int buddyId);
// Starts (1) or ends (0) the buddy's presence subscription; the stack's status.
int buddy_subscribe_pres(int buddyId, int subscribe);
// Reads the buddy's current presence from the stack (a NOTIFY brings news by itself).
int buddy_update_pres(int buddyId);

}  // namespace lumoro
