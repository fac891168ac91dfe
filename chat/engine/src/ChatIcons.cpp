#include "chat/engine/ChatIcons.h"

#include "foundation/images/NamedImages.h"
#include "uikit/images/ImageAdditions.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

namespace {

plat::TextAttachmentPtr iconAttachment(const plat::ImagePtr& image) {
    plat::ImagePtr padded = image ? imageWithInsets(*image, plat::EdgeInsets{0, 1, 0, 4}) : nullptr;
    return OVMutableAttributedString::textAttachmentByImage(padded);
}

}  // namespace

plat::TextAttachmentPtr chatIconAttachment() {
    static const plat::TextAttachmentPtr icon = iconAttachment(image_chat());
    return icon;
}

plat::TextAttachmentPtr chatIconSelectedAttachment() {
    static const plat::TextAttachmentPtr icon = iconAttachment(image_chatHighlighted());
    return icon;
}

}  // namespace lumoro
