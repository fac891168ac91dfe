#pragma once
// The user's location as the card operations send it. The session starts with
// an empty one; nothing fills it yet.

#include <string>

namespace lumoro {

struct UserLocation {
    float mLatitude = 0;
    float mLongtitude = 0;
    std::string mPlaceName, mStreetNumber, mStreet, mNeighborhood, mCity, mCounty, mState, mZipCode, mCountry,
        mCountryCode, mInlandWater, mOcean, mAreasOfInterest;

    // The longitude comes first.
    void setLocation(float longitude, float latitude) {
        mLongtitude = longitude;
        mLatitude = latitude;
    }
};

}  // namespace lumoro
