// The account API's business-card boxes (own "mybox", received "inbox", sent
// "outbox"), card requests, import and QR codes; the people-nearby location
// service and the offline-message store.

#include <cstdint>
#include <cstdio>
#include <string>

#include "service/CardEmailCheck.h"
#include "service/DeviceModel.h"
#include "RestBodies.h"
#include "service/lumRestfulAPI.h"

namespace lumoro {

using detail::formBodyOf;
using detail::literalBody;
using detail::seg;

namespace {

// "%f": six decimals, "." separator, no exponent.
std::string cardBoxFixedSix(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

std::string cardBoxLowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// The coordinates and the device model every card request carries.
Fields positionFields(const CardRequestLocation& where) {
    return {{"latitude", cardBoxFixedSix(static_cast<double>(where.latitude))},
            {"longitude", cardBoxFixedSix(static_cast<double>(where.longitude))},
            {"deviceid", detail::deviceModel()}};
}

// The address part of the requests that share, accept or deny.
Fields addressFields(const CardRequestLocation& where) {
    return {{"street", where.street},
            {"city", where.city},
            {"state", where.state},
            {"zip", where.zipCode},
            {"country", where.countryCode}};
}

Fields joined(Fields first, const Fields& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace

void lumRestfulAPI::setUserLocationSource(std::function<CardRequestLocation()> source) {
    std::lock_guard lock(fieldsMutex_);
    locationSource_ = std::move(source);
}

CardRequestLocation lumRestfulAPI::currentLocation() const {
    std::function<CardRequestLocation()> source;
    {
        std::lock_guard lock(fieldsMutex_);
        source = locationSource_;
    }
    return source ? source() : CardRequestLocation{};
}

std::string lumRestfulAPI::myboxUrl(const std::string& uuid) const {
    return mUrlRoot() + "mobrik/mybox/" + seg(uuid) + "/";
}

std::string lumRestfulAPI::holderUrl(const std::string& uuid, const std::string& userId) const {
    return mUrlRoot() + "mobrik/outbox/" + seg(uuid) + "/holder/" + seg(userId) + "/";
}

// ---- Own cards --------------------------------------------------------------

void lumRestfulAPI::getLatestBizcardVersion(const std::string& uuid, RestCallback callback) {
    callGetApi(myboxUrl(uuid) + "latestversion/", {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::uploadBizcard(const std::string& uuid, const std::string& bizcardString, RestCallback callback) {
    callPutApi(myboxUrl(uuid), literalBody(bizcardString), true, std::move(callback));
}

void lumRestfulAPI::getBizcardQrcode(const std::string& uuid, RestCallback callback) {
    callGetApi(mUrlRoot() + "mobrik/" + seg(uuid) + "/qrcode/", {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::regenerateBizcardQrcode(const std::string& uuid, RestCallback callback) {
    callPostApi(mUrlRoot() + "mobrik/" + seg(uuid) + "/qrcode/", literalBody("action=regenerate"), true,
                std::move(callback));
}

void lumRestfulAPI::getMyboxList(int32_t offset, int32_t pageSize, RestCallback callback) {
    callGetApi(mUrlRoot() + "mobrik/mybox/",
               RestParams{{"offset", std::to_string(offset)}, {"pagesize", std::to_string(pageSize)}}, "GET", true,
               std::move(callback));
}

void lumRestfulAPI::getMyboxBizcard(const std::string& uuid, RestCallback callback) {
    callGetApi(myboxUrl(uuid), {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::setMyboxDefault(const std::string& uuid, RestCallback callback) {
    callPostApi(myboxUrl(uuid), literalBody("action=setdefault"), true, std::move(callback));
}

void lumRestfulAPI::setMyboxBizcardPermission(const std::string& uuid, const std::string& permission,
                                              RestCallback callback) {
    callPostApi(myboxUrl(uuid), formBodyOf({{"action", "setpermission"}, {"property", permission}}), true,
                std::move(callback));
}

void lumRestfulAPI::disableMyboxBizcard(const std::string& uuid, bool disabled, RestCallback callback) {
    callPostApi(myboxUrl(uuid), literalBody(disabled ? "action=disable" : "action=enable"), true,
                std::move(callback));
}

void lumRestfulAPI::withdrawMyboxBizcard(const std::string& uuid, RestCallback callback) {
    callPostApi(myboxUrl(uuid), literalBody("action=withdraw"), true, std::move(callback));
}

void lumRestfulAPI::deleteMyboxBizcard(const std::string& uuid, RestCallback callback) {
    callDeleteApi(myboxUrl(uuid), {}, true, std::move(callback));
}

void lumRestfulAPI::shareMyboxBizcard(const std::string& uuid, const std::string& method, const std::string& target,
                                      RestCallback callback) {
    std::string sentTarget = detail::isCardEmail(target) ? cardBoxLowerAscii(target) : target;
    callPostApi(myboxUrl(uuid), formBodyOf({{"action", "share"}, {"method", method}, {"target", sentTarget}}), true,
                std::move(callback));
}

void lumRestfulAPI::setBizcardPhone(const std::string& uuid, const std::string& phone, RestCallback callback) {
    callPostApi(myboxUrl(uuid), formBodyOf({{"action", "setphone"}, {"phone", phone}}), true, std::move(callback));
}

void lumRestfulAPI::unsetBizcardPhone(const std::string& uuid, RestCallback callback) {
    callPostApi(myboxUrl(uuid), literalBody("action=unsetphone"), true, std::move(callback));
}

// ---- Received cards ---------------------------------------------------------

void lumRestfulAPI::getInboxList(int32_t offset, int32_t pageSize, const std::optional<std::string>& query,
                                 RestCallback callback) {
    RestParams params{{"offset", std::to_string(offset)}, {"pagesize", std::to_string(pageSize)}};
    if (query && !query->empty()) params.set("q", *query);
    callGetApi(mUrlRoot() + "mobrik/inbox/", params, "GET", true, std::move(callback));
}

void lumRestfulAPI::getInboxBrief(RestCallback callback) {
    callGetApi(mUrlRoot() + "mobrik/inbox/", RestParams{{"brief", "1"}, {"offset", "0"}, {"pagesize", "1000"}}, "GET",
               true, std::move(callback));
}

void lumRestfulAPI::getInboxBizcard(const std::string& uuid, RestCallback callback) {
    callGetApi(mUrlRoot() + "mobrik/inbox/" + seg(uuid) + "/", {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::deleteInboxBizcard(const std::string& uuid, RestCallback callback) {
    callDeleteApi(mUrlRoot() + "mobrik/inbox/" + seg(uuid) + "/", {}, true, std::move(callback));
}

void lumRestfulAPI::setInboxFavorite(const std::string& uuid, RestCallback callback) {
    callPostApi(mUrlRoot() + "mobrik/inbox/" + seg(uuid) + "/", literalBody("action=favorite"), true,
                std::move(callback));
}

void lumRestfulAPI::setInboxUnFavorite(const std::string& uuid, RestCallback callback) {
    callPostApi(mUrlRoot() + "mobrik/inbox/" + seg(uuid) + "/", literalBody("action=unfavorite"), true,
                std::move(callback));
}

// ---- Sent cards and their holders -----------------------------------------

void lumRestfulAPI::getOutboxList(int32_t offset, int32_t pageSize, const std::optional<std::string>& query,
                                  const std::optional<std::string>& holdBy, RestCallback callback) {
    RestParams params{{"offset", std::to_string(offset)}, {"pagesize", std::to_string(pageSize)}};
    if (query && !query->empty()) params.set("q", *query);
    if (holdBy && !holdBy->empty()) params.set("holdby", *holdBy);
    callGetApi(mUrlRoot() + "mobrik/outbox/", params, "GET", true, std::move(callback));
}

void lumRestfulAPI::getOutboxHolder(RestCallback callback) {
    callGetApi(mUrlRoot() + "mobrik/outbox/holder/", {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::getOutboxBizcardHolder(const std::string& uuid, RestCallback callback) {
    callGetApi(mUrlRoot() + "mobrik/outbox/" + seg(uuid) + "/holder/", {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::blockOutboxBizcardHolder(const std::string& uuid, const std::string& userId,
                                             RestCallback callback) {
    callPostApi(holderUrl(uuid, userId), literalBody("action=block"), true, std::move(callback));
}

void lumRestfulAPI::unblockOutboxBizcardHolder(const std::string& uuid, const std::string& userId,
                                               RestCallback callback) {
    callPostApi(holderUrl(uuid, userId), literalBody("action=unblock"), true, std::move(callback));
}

void lumRestfulAPI::withdrawOutboxBizcardHolder(const std::string& uuid, const std::string& userId,
                                                RestCallback callback) {
    callPostApi(holderUrl(uuid, userId), literalBody("action=withdraw"), true, std::move(callback));
}

// ---- Card requests ----------------------------------------------------------

void lumRestfulAPI::askForBizcard(const std::string& uuid, const std::string& method, const std::string& userId,
                                  const std::string& name, RestCallback callback) {
    Fields fields{{"uuid", uuid}, {"action", "askfor"}, {"target", userId}, {"name", name}, {"method", method}};
    callPostApi(mUrlRoot() + "mobrik/request/", formBodyOf(joined(fields, positionFields(currentLocation()))), true,
                std::move(callback));
}

void lumRestfulAPI::shareBizcardTo(const std::string& uuid, const std::string& method, const std::string& userId,
                                   const std::string& name, RestCallback callback) {
    CardRequestLocation where = currentLocation();
    Fields fields{{"uuid", uuid}, {"action", "shareto"}, {"target", userId}, {"name", name}, {"method", method}};
    callPostApi(mUrlRoot() + "mobrik/request/",
                formBodyOf(joined(joined(fields, positionFields(where)), addressFields(where))), true,
                std::move(callback));
}

void lumRestfulAPI::getBizcardRequest(RestCallback callback) {
    callGetApi(mUrlRoot() + "mobrik/request/", {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::acceptBizcardRequest(int32_t requestId, const std::string& bizcardUuid, RestCallback callback) {
    CardRequestLocation where = currentLocation();
    Fields fields{{"uuid", bizcardUuid}, {"action", "accept"}};
    callPostApi(mUrlRoot() + "mobrik/request/" + std::to_string(requestId) + "/",
                formBodyOf(joined(joined(fields, positionFields(where)), addressFields(where))), true,
                std::move(callback));
}

void lumRestfulAPI::denyBizcardRequest(int32_t requestId, RestCallback callback) {
    CardRequestLocation where = currentLocation();
    Fields fields{{"action", "deny"}};
    callPostApi(mUrlRoot() + "mobrik/request/" + std::to_string(requestId) + "/",
                formBodyOf(joined(joined(fields, positionFields(where)), addressFields(where))), true,
                std::move(callback));
}

void lumRestfulAPI::importBizcard(RestCallback callback) {
    callGetApi(mUrlRoot() + "mobrik/import/", {}, "GET", true, std::move(callback));
}

// ---- People nearby and offline messages -----------------------------------

void lumRestfulAPI::updateLocation(double latitude, double longitude, int32_t expires, const std::string& displayName,
                                   RestCallback callback) {
    callGetApi(mUrlRoot() + "lbs/update/",
               RestParams{{"latitude", cardBoxFixedSix(latitude)},
                          {"longitude", cardBoxFixedSix(longitude)},
                          {"expires", std::to_string(expires)},
                          {"displayname", displayName}},
               "GET", true, std::move(callback));
}

void lumRestfulAPI::revokeLocation(RestCallback callback) {
    callGetApi(mUrlRoot() + "lbs/revoke/", RestParams{{"access_token", mToken()}}, "GET", true, std::move(callback));
}

void lumRestfulAPI::nearbyLocation(int32_t radius, RestCallback callback) {
    callGetApi(mUrlRoot() + "lbs/nearby/", RestParams{{"access_token", mToken()}, {"radius", std::to_string(radius)}},
               "GET", true, std::move(callback));
}

void lumRestfulAPI::getOfflineMessage(RestCallback callback) {
    callGetApi(mUrlRoot() + "messaging/", {}, "GET", true, std::move(callback));
}

}  // namespace lumoro
