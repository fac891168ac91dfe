#include "bizcard/BizcardRecordImages.h"

#include "foundation/images/BundleImage.h"

namespace lumoro::cardimages {

plat::ImagePtr getHeadImage(const lumBizcardRecord& card, businessCardUtils& cards) {
    if (card.headImage && !card.headImage->empty()) {
        if (plat::ImagePtr picture = cards.getNSImageFromFileOrDownload(*card.headImage, card.lumUserId.value_or(""),
                                                                        businessCardUtils::kCardFiles, nullptr,
                                                                        businessCardUtils::kHeadImageCategory))
            return picture;
    }
    return imageNamed("TabIconContacts");
}

plat::ImagePtr getHeadImageOrDownload(const lumBizcardRecord& card, const ImageAnswer&) {
    if (!card.headImage || card.headImage->empty()) return nullptr;
    return imageNamed("TabIconContacts");
}

plat::ImagePtr getThumbnailImageOrDownload(const lumBizcardRecord&, const ImageAnswer&) {
    return imageNamed("home_no_bizcard");
}

plat::ImagePtr getImageOrDownload(const lumBizcardRecord&, const ImageAnswer&) { return imageNamed("home_no_bizcard"); }

}  // namespace lumoro::cardimages
