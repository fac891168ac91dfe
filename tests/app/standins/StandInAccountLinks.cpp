/*
 * Passes the login's results on to where they are used: the token and active number to the shared
 * business-card client, the user record to a message store. The store given at construction is
 * used if there is one, else the shared one.
 */
#include "StandInAccountLinks.h"

#include "ValueText.h"

#include <random>

#include "directory/model/lumDirectoryUser.h"
#include "service/bizcardRestfullAPI.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {

// Thirty-two random hex digits with a dash before digits 8, 12, 16 and 20, which gives groups of
// 8-4-4-4-12.
std::string freshUuid() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) text += '-';
        text += kHex[digit(device)];
    }
    return text;
}

}  // namespace

void StandInAccountLinks::setBizcardToken(const std::string& token) {
    bizcardRestfullAPI::shareMyRestfulAPI().setMToken(token);
}

void StandInAccountLinks::setBizcardActiveNumber(const std::string& number) {
    bizcardRestfullAPI::shareMyRestfulAPI().setMActiveNumber(number);
}

std::shared_ptr<const DirectoryUserRecord> StandInAccountLinks::makeDirectoryUser(const plat::Value& user) {
    return lumDirectoryUser::decodeDirectoryUserFromDictionary(user);
}

// The given store is not owned and must outlive this object.
void StandInAccountLinks::setMLumoroUserInfo(std::shared_ptr<const DirectoryUserRecord> user) {
    (store_ ? *store_ : sqlBase::shareMyDdataBase()).setMDirectoryUser(std::move(user));
}

// Each call makes a new id, and a message that can't be encoded gives an empty text.
std::string StandInAccountLinks::loginMessageText() {
    return lumMessage::initLoginMessage(freshUuid(), std::nullopt).encodeToString().value_or("");
}

}  // namespace lumoro
