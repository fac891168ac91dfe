#pragma once
// Where the card helper's location comes from: position updates and reverse
// geocoding. The desktop program installs none (no screen starts location
// updates, and the card requests then send an empty location); tests hand
// the helper a fake.

#include <functional>
#include <optional>
#include <string>

namespace lumoro {

// One answer of reverse geocoding; a part the answer lacks is absent.
struct PlaceMark {
    std::optional<std::string> subThoroughfare, thoroughfare, subLocality, locality, subAdministrativeArea,
        administrativeArea, postalCode, country, isoCountryCode, inlandWater, ocean, areaOfInterest;
};

class LocationProvider {
public:
    using Geocoded = std::function<void(const std::optional<PlaceMark>& place, const std::optional<std::string>& error)>;

    virtual ~LocationProvider() = default;
    // Starts position updates at the given accuracy and distance filter (metres).
    virtual void startUpdates(double accuracyMeters, double distanceFilterMeters) = 0;
    virtual void stopUpdates() = 0;
    // The place at the coordinates: a place mark, none (nothing found) or an error.
    virtual void reverseGeocode(double latitude, double longitude, Geocoded answer) = 0;
};

}  // namespace lumoro
