#include "account/login/cacheData.h"

namespace lumoro {

cacheData& cacheData::shareCacheData() {
    static cacheData shared;  // made once, whichever thread asks first
    return shared;
}

}  // namespace lumoro
