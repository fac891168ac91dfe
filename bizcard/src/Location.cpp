// The location the card requests may carry: updates and reverse geocoding
// through the installed provider, and the pinned location in the user
// defaults.

#include "bizcard/businessCardUtils.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "service/lumRestfulAPI.h"

namespace lumoro {

bool businessCardUtils::updateLocation(const std::string& name, int32_t expiresSeconds, Flag callback) {
    expiration_ = expiresSeconds;
    updateLocationName_ = name;
    updateCallback_ = std::move(callback);
    if (location_) {
        if (updatingLocation_) location_->stopUpdates();
        location_->startUpdates(10, 50);
    }
    updatingLocation_ = true;
    return true;
}

bool businessCardUtils::updateLocation(const std::string& name, Flag callback) {
    updateLocation(name, 600, std::move(callback));
    return false;
}

void businessCardUtils::stopUpdateLocation() {
    if (!updatingLocation_) return;
    updatingLocation_ = false;
    if (location_) location_->stopUpdates();
}

void businessCardUtils::getLocationInfo(const std::shared_ptr<UserLocation>& location, Flag done) {
    if (!location_ || !location) return;
    std::weak_ptr<int> alive = alive_;
    location_->reverseGeocode(location->mLatitude, location->mLongtitude,
                              [alive, location, done](const std::optional<PlaceMark>& place,
                                                       const std::optional<std::string>& error) {
                                  if (alive.expired()) return;
                                  if (error) {
                                      LUM_LOG_ERROR("Geocode failed with error: %s", error->c_str());
                                      if (done) done(false);
                                      return;
                                  }
                                  if (!place) return;
                                  auto part = [](const std::optional<std::string>& value) { return value.value_or(""); };
                                  location->mStreetNumber = part(place->subThoroughfare);
                                  location->mStreet = part(place->thoroughfare);
                                  location->mNeighborhood = part(place->subLocality);
                                  location->mCity = part(place->locality);
                                  location->mCounty = part(place->subAdministrativeArea);
                                  location->mState = part(place->administrativeArea);
                                  location->mZipCode = part(place->postalCode);
                                  location->mCountry = part(place->country);
                                  location->mCountryCode = part(place->isoCountryCode);
                                  location->mInlandWater = part(place->inlandWater);
                                  location->mOcean = part(place->ocean);
                                  location->mAreasOfInterest = part(place->areaOfInterest);
                                  if (done) done(true);
                              });
}

void businessCardUtils::setPinLocationInfo(float latitude, float longitude, int32_t expiration) const {
    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    defaults.set("latitude", latitude);
    defaults.set("longtitude", longitude);
    defaults.set("expiration", static_cast<float>(expiration));
}

void businessCardUtils::getPeopleNearBy(
    int32_t radius, std::function<void(const plat::Value&, const std::optional<std::string>&)> done) {
    if (!parts_.api) return;
    parts_.api->nearbyLocation(radius, [done](const plat::Value& reply, const std::optional<RestError>& error) {
        if (done) done(reply, error ? std::optional<std::string>(error->message) : std::nullopt);
    });
}

}  // namespace lumoro
