#pragma once
// What a card shows as pictures: the holder's head picture from the card
// folder, else the contacts icon; the card picture and its thumbnail are
// not drawn from files (the "home_no_bizcard" picture stands in for them).
// None of these fetches a card file, and the flags of own, favourite and
// default cards are kept nowhere: they read false.

#include <functional>

#include "bizcard/businessCardUtils.h"

namespace lumoro::cardimages {

using ImageAnswer = std::function<void(plat::ImagePtr image)>;

// The head picture of the card folder (keyed by the holder's user id), else "TabIconContacts".
plat::ImagePtr getHeadImage(const lumBizcardRecord& card, businessCardUtils& cards);
// None.
inline plat::ImagePtr getImage(const lumBizcardRecord& /*card*/) { return nullptr; }
// "TabIconContacts" when the card names a head picture, none when not; `done` is not called.
plat::ImagePtr getHeadImageOrDownload(const lumBizcardRecord& card, const ImageAnswer& done = {});
// "home_no_bizcard"; `done` is not called.
plat::ImagePtr getThumbnailImageOrDownload(const lumBizcardRecord& card, const ImageAnswer& done = {});
plat::ImagePtr getImageOrDownload(const lumBizcardRecord& card, const ImageAnswer& done = {});
// Fetches nothing; `done` is not called.
inline void downloadBizcardFileAndPopulate(const lumBizcardRecord& /*card*/,
                                           const std::function<void(const lumBizcardRecord&)>& /*done*/) {}
inline bool isMyOwnCard(const lumBizcardRecord& /*card*/) { return false; }
inline bool isFavorite(const lumBizcardRecord& /*card*/) { return false; }
inline bool isMyDefaultCard(const lumBizcardRecord& /*card*/) { return false; }

}  // namespace lumoro::cardimages
