#pragma once
// The application's event bus: one private notification centre whose
// observers always run on the main thread. A post made on the main thread
// runs every handler before it returns (a handler that posts again finishes
// the inner event first); a post from any other thread is queued to the main
// queue and returns at once, and events from one thread arrive in the order
// posted. The bus is not the default centre: a name is heard only on the
// centre it was posted to.

#include <any>
#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/NotificationSubjects.h"

namespace lumoro {

class Notification {
public:
    // The bus centre, created once on first use and kept for the process.
    static NotificationCenter& center();

    template <class T>
    static void addObserver(const std::shared_ptr<T>& observer, void (T::*method)(const NotificationEvent&),
                            const std::string& name) {
        center().addObserver(observer, method, name);
    }
    template <class T>
    static void addObserver(const std::shared_ptr<T>& observer, void (T::*method)(), const std::string& name) {
        center().addObserver(observer, method, name);
    }
    static void addObserver(const std::shared_ptr<const void>& observer, const std::string& name,
                            NotificationCenter::Handler handler) {
        center().addObserver(observer, name, std::move(handler));
    }

    // Drops every registration of the observer on the bus (not on the default centre).
    static void removeObserver(const void* observer) { center().removeObserver(observer); }
    template <class T>
    static void removeObserver(const std::shared_ptr<T>& observer) {
        center().removeObserver(observer);
    }

    // Posts the name with the object; with an object the user info holds the
    // object under the event's own name, without one there is no user info.
    static void performObject(const std::string& name, std::any object = {});
    // Posts the name with no object and the given user info, uncopied.
    static void performData(const std::string& name, UserInfoPtr userInfo = nullptr);

    // "<action>_<type>_<peer chat_id>_<peer user_id>"
    static std::string notificationNameByDialog(const NotificationDialog& dialog, const std::string& action);
    // "user_<action>_<n_id>"
    static std::string notificationForUser(const NotificationUser& user, const std::string& action);
    // "user_status_<id>"
    static std::string notificationNameForStatusUserId(int32_t userId);
    // "chat_status_<id>"
    static std::string notificationNameForStatusChatId(int32_t chatId);
};

}  // namespace lumoro
