#pragma once
// Buddies (SUBSCRIBE/NOTIFY for presence) and the own published state.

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

}  // namespace lumoro
