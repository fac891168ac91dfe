#include "OperationTable.h"

using namespace servicetest;
using lumoro::lumRestfulAPI;
using lumoro::RestCallback;

namespace {

lumoro::CardRequestLocation sampleLocation() {
    lumoro::CardRequestLocation where;
    where.latitude = 1.5f;
    where.longitude = -122.25f;
    where.street = "1 Main St & Co";
    where.city = "Z\xC3\xBCrich";
    where.state = "ZH";
    where.zipCode = "8001";
    where.countryCode = "CH";
    return where;
}

const std::string kPosition = "latitude=1.500000&longitude=-122.250000&deviceid=Simulator";
const std::string kAddress = "street=1%20Main%20St%20%26%20Co&city=Z%C3%BCrich&state=ZH&zip=8001&country=CH";

}  // namespace

TEST_F(OperationTableTest, CardBoxOperationsGolden) {
    api.setUserLocationSource(sampleLocation);
    check({
        {"latest version", [](lumRestfulAPI& a, RestCallback cb) { a.getLatestBizcardVersion("u-1", cb); }, "GET",
         "/restapi/mobrik/mybox/u-1/latestversion/"},
        {"upload card", [](lumRestfulAPI& a, RestCallback cb) { a.uploadBizcard("u-1", "{\"n\":\"a&b\"}", cb); }, "PUT",
         "/restapi/mobrik/mybox/u-1/", "{\"n\":\"a&b\"}"},
        {"qr code", [](lumRestfulAPI& a, RestCallback cb) { a.getBizcardQrcode("u-1", cb); }, "GET",
         "/restapi/mobrik/u-1/qrcode/"},
        {"new qr code", [](lumRestfulAPI& a, RestCallback cb) { a.regenerateBizcardQrcode("u-1", cb); }, "POST",
         "/restapi/mobrik/u-1/qrcode/", "action=regenerate"},
        {"own list", [](lumRestfulAPI& a, RestCallback cb) { a.getMyboxList(20, 10, cb); }, "GET",
         "/restapi/mobrik/mybox/", "", {{"offset", "20"}, {"pagesize", "10"}}},
        {"own card", [](lumRestfulAPI& a, RestCallback cb) { a.getMyboxBizcard("u-1", cb); }, "GET",
         "/restapi/mobrik/mybox/u-1/"},
        {"default", [](lumRestfulAPI& a, RestCallback cb) { a.setMyboxDefault("u-1", cb); }, "POST",
         "/restapi/mobrik/mybox/u-1/", "action=setdefault"},
        {"permission", [](lumRestfulAPI& a, RestCallback cb) { a.setMyboxBizcardPermission("u-1", "a b", cb); },
         "POST", "/restapi/mobrik/mybox/u-1/", "action=setpermission&property=a%20b"},
        {"disable", [](lumRestfulAPI& a, RestCallback cb) { a.disableMyboxBizcard("u-1", true, cb); }, "POST",
         "/restapi/mobrik/mybox/u-1/", "action=disable"},
        {"enable", [](lumRestfulAPI& a, RestCallback cb) { a.disableMyboxBizcard("u-1", false, cb); }, "POST",
         "/restapi/mobrik/mybox/u-1/", "action=enable"},
        {"withdraw", [](lumRestfulAPI& a, RestCallback cb) { a.withdrawMyboxBizcard("u-1", cb); }, "POST",
         "/restapi/mobrik/mybox/u-1/", "action=withdraw"},
        {"delete own", [](lumRestfulAPI& a, RestCallback cb) { a.deleteMyboxBizcard("u-1", cb); }, "DELETE",
         "/restapi/mobrik/mybox/u-1/"},
        {"share to a mail",
         [](lumRestfulAPI& a, RestCallback cb) { a.shareMyboxBizcard("u-1", "email", "Ann@Example.com", cb); },
         "POST", "/restapi/mobrik/mybox/u-1/", "action=share&method=email&target=ann%40example.com"},
        {"share to a number", [](lumRestfulAPI& a, RestCallback cb) { a.shareMyboxBizcard("u-1", "sms", "+1 ABC", cb); },
         "POST", "/restapi/mobrik/mybox/u-1/", "action=share&method=sms&target=%2B1%20ABC"},
        {"set phone", [](lumRestfulAPI& a, RestCallback cb) { a.setBizcardPhone("u-1", "555", cb); }, "POST",
         "/restapi/mobrik/mybox/u-1/", "action=setphone&phone=555"},
        {"unset phone", [](lumRestfulAPI& a, RestCallback cb) { a.unsetBizcardPhone("u-1", cb); }, "POST",
         "/restapi/mobrik/mybox/u-1/", "action=unsetphone"},
        {"inbox, empty query", [](lumRestfulAPI& a, RestCallback cb) { a.getInboxList(0, 50, "", cb); }, "GET",
         "/restapi/mobrik/inbox/", "", {{"offset", "0"}, {"pagesize", "50"}}},
        {"inbox with query", [](lumRestfulAPI& a, RestCallback cb) { a.getInboxList(0, 50, "a&b=c", cb); }, "GET",
         "/restapi/mobrik/inbox/", "", {{"offset", "0"}, {"pagesize", "50"}, {"q", "a&b=c"}}},
        {"inbox brief", [](lumRestfulAPI& a, RestCallback cb) { a.getInboxBrief(cb); }, "GET", "/restapi/mobrik/inbox/",
         "", {{"brief", "1"}, {"offset", "0"}, {"pagesize", "1000"}}},
        {"received card", [](lumRestfulAPI& a, RestCallback cb) { a.getInboxBizcard("u 2", cb); }, "GET",
         "/restapi/mobrik/inbox/u 2/"},
        {"delete received", [](lumRestfulAPI& a, RestCallback cb) { a.deleteInboxBizcard("u-2", cb); }, "DELETE",
         "/restapi/mobrik/inbox/u-2/"},
        {"favourite", [](lumRestfulAPI& a, RestCallback cb) { a.setInboxFavorite("u-2", cb); }, "POST",
         "/restapi/mobrik/inbox/u-2/", "action=favorite"},
        {"unfavourite", [](lumRestfulAPI& a, RestCallback cb) { a.setInboxUnFavorite("u-2", cb); }, "POST",
         "/restapi/mobrik/inbox/u-2/", "action=unfavorite"},
        {"outbox plain", [](lumRestfulAPI& a, RestCallback cb) { a.getOutboxList(5, 6, std::nullopt, "", cb); }, "GET",
         "/restapi/mobrik/outbox/", "", {{"offset", "5"}, {"pagesize", "6"}}},
        {"outbox filtered", [](lumRestfulAPI& a, RestCallback cb) { a.getOutboxList(5, 6, "q", "7882", cb); }, "GET",
         "/restapi/mobrik/outbox/", "", {{"offset", "5"}, {"pagesize", "6"}, {"q", "q"}, {"holdby", "7882"}}},
        {"holders", [](lumRestfulAPI& a, RestCallback cb) { a.getOutboxHolder(cb); }, "GET",
         "/restapi/mobrik/outbox/holder/"},
        {"card holders", [](lumRestfulAPI& a, RestCallback cb) { a.getOutboxBizcardHolder("u-1", cb); }, "GET",
         "/restapi/mobrik/outbox/u-1/holder/"},
        {"block", [](lumRestfulAPI& a, RestCallback cb) { a.blockOutboxBizcardHolder("u-1", "7882", cb); }, "POST",
         "/restapi/mobrik/outbox/u-1/holder/7882/", "action=block"},
        {"unblock", [](lumRestfulAPI& a, RestCallback cb) { a.unblockOutboxBizcardHolder("u-1", "7882", cb); }, "POST",
         "/restapi/mobrik/outbox/u-1/holder/7882/", "action=unblock"},
        {"withdraw from holder",
         [](lumRestfulAPI& a, RestCallback cb) { a.withdrawOutboxBizcardHolder("u-1", "7882", cb); }, "POST",
         "/restapi/mobrik/outbox/u-1/holder/7882/", "action=withdraw"},
        {"ask for", [](lumRestfulAPI& a, RestCallback cb) { a.askForBizcard("u-1", "im", "7882", "Zo\xC3\xAB", cb); },
         "POST", "/restapi/mobrik/request/", "uuid=u-1&action=askfor&target=7882&name=Zo%C3%AB&method=im&" + kPosition},
        {"share to", [](lumRestfulAPI& a, RestCallback cb) { a.shareBizcardTo("u-1", "im", "7882", "N", cb); }, "POST",
         "/restapi/mobrik/request/",
         "uuid=u-1&action=shareto&target=7882&name=N&method=im&" + kPosition + "&" + kAddress},
        {"requests", [](lumRestfulAPI& a, RestCallback cb) { a.getBizcardRequest(cb); }, "GET",
         "/restapi/mobrik/request/"},
        {"accept", [](lumRestfulAPI& a, RestCallback cb) { a.acceptBizcardRequest(31, "u-9", cb); }, "POST",
         "/restapi/mobrik/request/31/", "uuid=u-9&action=accept&" + kPosition + "&" + kAddress},
        {"deny", [](lumRestfulAPI& a, RestCallback cb) { a.denyBizcardRequest(31, cb); }, "POST",
         "/restapi/mobrik/request/31/", "action=deny&" + kPosition + "&" + kAddress},
        {"import", [](lumRestfulAPI& a, RestCallback cb) { a.importBizcard(cb); }, "GET", "/restapi/mobrik/import/"},
        {"update location",
         [](lumRestfulAPI& a, RestCallback cb) { a.updateLocation(1.5, -0.000001, 3600, "Ann & Bob", cb); }, "GET",
         "/restapi/lbs/update/", "",
         {{"latitude", "1.500000"}, {"longitude", "-0.000001"}, {"expires", "3600"}, {"displayname", "Ann & Bob"}}},
        {"revoke location", [](lumRestfulAPI& a, RestCallback cb) { a.revokeLocation(cb); }, "GET",
         "/restapi/lbs/revoke/", "", {{"access_token", kTableToken}}},
        {"nearby", [](lumRestfulAPI& a, RestCallback cb) { a.nearbyLocation(-5, cb); }, "GET", "/restapi/lbs/nearby/",
         "", {{"access_token", kTableToken}, {"radius", "-5"}}},
        {"offline messages", [](lumRestfulAPI& a, RestCallback cb) { a.getOfflineMessage(cb); }, "GET",
         "/restapi/messaging/"},
    });
}

TEST_F(OperationTableTest, CardRequestWithoutLocationSendsEmptyTexts) {
    run([&](auto cb) { api.denyBizcardRequest(1, cb); });
    EXPECT_EQ(service.requests().at(0).body,
              "action=deny&latitude=0.000000&longitude=0.000000&deviceid=Simulator&street=&city=&state=&zip=&country=");
}
