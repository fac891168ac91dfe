/*
 * Builds the text attachments for the chat icon and the lock icons, padding the images with
 * insets. The getters keep their attachment in a function-local static, so it is built on the
 * first call, shared by later callers, and initialised once even when threads race. What the first
 * call produced stays for the life of the process, null included.
 */
#include "chat/engine/ChatIcons.h"

#include "foundation/images/BundleImage.h"
#include "foundation/images/NamedImages.h"
#include "uikit/images/ImageAdditions.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

namespace {

plat::TextAttachmentPtr iconAttachment(const plat::ImagePtr& image) {
    plat::ImagePtr padded = image ? imageWithInsets(*image, plat::EdgeInsets{0, 1, 0, 4}) : nullptr;
    return OVMutableAttributedString::textAttachmentByImage(padded);
}

plat::TextAttachmentPtr lockAttachment(const char* image) {
    auto named = imageNamed(image);
    // The image is dereferenced below, so a name that finds none has to leave here.
    if (!named) return nullptr;
    return OVMutableAttributedString::textAttachmentByImage(imageWithInsets(*named, {0, 2, 0, 5}));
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

plat::TextAttachmentPtr encryptedIconAttachment() {
    static const plat::TextAttachmentPtr lock = lockAttachment("secret");
    return lock;
}

plat::TextAttachmentPtr encryptedIconSelectedAttachment() {
    static const plat::TextAttachmentPtr lock = lockAttachment("secretHiglighted");
    return lock;
}

plat::TextAttachmentPtr encryptedIconAttachmentBlack() {
    static const plat::TextAttachmentPtr lock = lockAttachment("secretBlack");
    return lock;
}

}  // namespace lumoro
