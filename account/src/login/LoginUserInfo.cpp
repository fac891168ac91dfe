#include "account/login/LoginUserInfo.h"

namespace lumoro {

lumUserInfo& loginUserInfo() {
    static lumUserInfo record;
    return record;
}

}  // namespace lumoro
