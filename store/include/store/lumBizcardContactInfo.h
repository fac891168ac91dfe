#pragma once
// One contact item of a business card (a row of `BizCardContactInfoTab`).

#include <cstdint>
#include <string>

namespace lumoro {

struct lumBizcardContactInfo {
    int32_t ID = 0;  // 0: not yet stored
    int32_t userid = 0;
    int32_t bizcardid = 0;
    int32_t contactType = 0;
    std::string contactTypeName;
    std::string contactText;
    int32_t priority = 0;
};

}  // namespace lumoro
