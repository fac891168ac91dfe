#pragma once
// A photo of a conversation: the chat-image folder's file of its instant
// message, or a file given by path. Proposes ".jpg" for ".tiff" names.

#include "media/viewer/OVPreviewItem.h"

namespace lumoro {

class OVPreviewPhotoItem : public OVPreviewItem {
public:
    static std::shared_ptr<OVPreviewPhotoItem> initWithItem(const PreviewObject& object);
    static std::shared_ptr<OVPreviewPhotoItem> initWithPath(const std::filesystem::path& path);

    Kind kind() const override { return Kind::Photo; }
    bool isEqualToItem(const OVPreviewItem& other) const override;
    std::optional<std::filesystem::path> url() const override;
    std::string previewItemTitle() const override;
    std::string fileName() const override;
    plat::ImagePtr previewImage() override;
    bool canCopy() const override { return true; }

    // The chat-image folder's file named by the instant message; none without one.
    std::optional<std::filesystem::path> mediaPath() const;

    explicit OVPreviewPhotoItem(PreviewObject object) : OVPreviewItem(std::move(object)) {}

private:
    std::optional<std::filesystem::path> path_;
    plat::ImagePtr preview_;
    bool previewMade_ = false;
};

// The shared-media grid's photo: a photo item under a name of its own.
class OVPreviewCollectionPhotoItem : public OVPreviewPhotoItem {
public:
    static std::shared_ptr<OVPreviewCollectionPhotoItem> initWithItem(const PreviewObject& object) {
        return std::make_shared<OVPreviewCollectionPhotoItem>(object);
    }
    explicit OVPreviewCollectionPhotoItem(PreviewObject object) : OVPreviewPhotoItem(std::move(object)) {}
    Kind kind() const override { return Kind::CollectionPhoto; }
};

}  // namespace lumoro
