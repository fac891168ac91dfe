#pragma once
// A named parameter of an account: one row of `UserInfoParamTab`.

#include <cstdint>
#include <string>

namespace lumoro {

struct lumUserInfoParam {
    int32_t ID = 0;
    int32_t userId = 0;
    std::string paramType;
    std::string paramName;
    std::string paramValue;
};

}  // namespace lumoro
