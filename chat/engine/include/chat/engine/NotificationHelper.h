#pragma once
// Posts on the default notification centre from the main queue, always
// later: also a call made on the main thread returns before the observers
// run, so a poster never re-enters its own observers.

#include <any>
#include <string>

#include "foundation/NotificationEvent.h"

namespace lumoro {

class NotificationHelper {
public:
    static void postNotification(const std::string& name, UserInfoPtr userInfo, std::any object = {});
};

}  // namespace lumoro
