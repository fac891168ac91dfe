// The location through a provider: a fake here, none in the program.

#include <gtest/gtest.h>

#include "bizcard/businessCardUtils.h"
#include "platform/core/UserDefaults.h"

namespace {

// Drives the location calls with a fake provider that counts starts and stops, keeps the last
// accuracy and filter, and answers geocoding from its place and error fields. It answers inside
// the call itself, so the tests check results at once without pumping a queue. A test therefore
// sets place and error before it calls getLocationInfo.
class FakeLocation : public lumoro::LocationProvider {
public:
    void startUpdates(double accuracy, double filter) override {
        ++starts;
        this->accuracy = accuracy;
        this->filter = filter;
    }
    void stopUpdates() override { ++stops; }
    void reverseGeocode(double, double, Geocoded answer) override { answer(place, error); }

    int starts = 0, stops = 0;
    double accuracy = 0, filter = 0;
    std::optional<lumoro::PlaceMark> place;
    std::optional<std::string> error;
};

TEST(LocationTest, UpdatesStartAndStopThroughTheProvider) {
    lumoro::businessCardUtils cards({});
    FakeLocation fake;
    cards.setLocationProvider(&fake);
    cards.stopUpdateLocation();
    EXPECT_EQ(fake.stops, 0) << "nothing runs yet";
    EXPECT_TRUE(cards.updateLocation("Ann", 60, nullptr));
    // This overload returns false, yet it starts updates too, as the two starts below show.
    EXPECT_FALSE(cards.updateLocation("Ann", nullptr));
    EXPECT_EQ(fake.starts, 2);
    EXPECT_EQ(fake.stops, 1) << "a running update is stopped before the next";
    EXPECT_EQ(fake.accuracy, 10);
    EXPECT_EQ(fake.filter, 50);
    cards.stopUpdateLocation();
    EXPECT_FALSE(cards.isUpdatingLocation());
    // Two stops in all: one from the restart and one from the explicit call. The stop before any
    // start never reached the provider.
    EXPECT_EQ(fake.stops, 2);
}

TEST(LocationTest, GeocodingFillsTheAddressOrReportsTheError) {
    lumoro::businessCardUtils cards({});
    FakeLocation fake;
    cards.setLocationProvider(&fake);
    auto location = std::make_shared<lumoro::UserLocation>();
    fake.place = lumoro::PlaceMark{};
    fake.place->thoroughfare = "Main St";
    fake.place->locality = "Town";
    std::optional<bool> answer;
    cards.getLocationInfo(location, [&answer](bool ok) { answer = ok; });
    EXPECT_EQ(answer, true);
    EXPECT_EQ(location->mStreet, "Main St");
    EXPECT_EQ(location->mStreetNumber, "");
    EXPECT_EQ(location->mCity, "Town");

    fake.place.reset();
    fake.error = "offline";
    answer.reset();
    cards.getLocationInfo(location, [&answer](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false);
    EXPECT_EQ(location->mStreet, "Main St") << "the earlier address stays";

    fake.error.reset();
    answer.reset();
    cards.getLocationInfo(location, [&answer](bool ok) { answer = ok; });
    // This asks whether a value is present: an optional holding false would fail here. The reset
    // above is thus needed to clear the previous answer.
    EXPECT_FALSE(answer) << "no place and no error: nothing said";
}

TEST(LocationTest, APinnedLocationIsKeptInTheUserDefaults) {
    lumoro::businessCardUtils cards({});
    cards.setPinLocationInfo(47.4f, 8.5f, 600);
    auto& defaults = plat::UserDefaults::standard();
    // The values go in as float and are read back as double, so they are narrowed again before
    // comparing.
    EXPECT_FLOAT_EQ(static_cast<float>(defaults.real("latitude")), 47.4f);
    EXPECT_FLOAT_EQ(static_cast<float>(defaults.real("longtitude")), 8.5f);
    // The 600 is stored just as given, not added to a clock time.
    EXPECT_EQ(defaults.real("expiration"), 600.0);
}

}  // namespace
