#pragma once
// The account record: one row of `UserInfoTab`. The password and the two
// tokens are kept in the secret store, never in the row.

#include <cstdint>
#include <string>

namespace lumoro {

struct lumUserInfo {
    int32_t ID = 0;  // 0 or less: not yet stored
    std::string userName;
    std::string userPassword;
    std::string thirdPartyID;
    std::string email;
    std::string phoneNumber;
    std::string firstname;
    std::string lastname;
    int32_t loginType = 0;  // 7 e-mail address, 8 number beginning "788"/"799", 9 any other name
    int32_t userAgentStatus = 0;
    int32_t userLoginTime = 0;  // seconds since 1970
    std::string refreshToken;
    std::string accessToken;
    int32_t defaultBizcardID = 0;
    std::string userCurrentCallID;
    std::string lastCallSuccessNumber;
    std::string facebookID;
    std::string linkedInID;
    std::string twitterID;
    std::string googlePlusID;
    std::string QQID;
    std::string weChatID;
    std::string tWeiboID;
    // Not stored. A record read from the table has the default banner name.
    int64_t expiredin = 0;
    std::string defaultBanner;

    inline static constexpr const char* kDefaultBanner = "lumoro_default_banner.jpg";

    // One diagnostic line: the row id, the names, the agent status, the login
    // time and the two call numbers; never the password or the tokens.
    std::string contentText() const;
    void logContent() const;
};

}  // namespace lumoro
