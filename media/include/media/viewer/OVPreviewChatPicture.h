#pragma once
// A chat's picture (the last entry of its photo's size list) and a user's
// picture (the card folder's file named by the MD5 of the head image's
// name). Not on disk yet, they start one photo download and answer no file;
// when it ends and the item is on show, the current viewer reloads it.

#include "media/viewer/OVPreviewItem.h"

namespace lumoro {

class SVFileLocation;

// Starts the one download of a picture item and reloads it when it ends.
class PictureFetch {
public:
    // Whether a download is held (whatever its state).
    bool holds() const { return item_ != nullptr; }
    void start(OVPreviewItem& owner, const std::shared_ptr<SVFileLocation>& location, bool dropWhenDone);
    void drop() { item_.reset(); }
    const DownloadItemPtr& item() const { return item_; }

private:
    DownloadItemPtr item_;
};

class OVPreviewChatPicture : public OVPreviewItem {
public:
    static std::shared_ptr<OVPreviewChatPicture> initWithItem(const PreviewObject& object);

    Kind kind() const override { return Kind::ChatPicture; }
    bool isEqualToItem(const OVPreviewItem& other) const override;
    std::optional<std::filesystem::path> url() const override;
    std::optional<std::filesystem::path> previewItemURL() override;
    std::string previewItemTitle() const override;
    std::string fileName() const override;

    std::shared_ptr<SVFileLocation> location() const;
    const PictureFetch& fetch() const { return fetch_; }

    explicit OVPreviewChatPicture(PreviewObject object) : OVPreviewItem(std::move(object)) {}

private:
    PictureFetch fetch_;
};

class OVPreviewUserPicture : public OVPreviewItem {
public:
    static std::shared_ptr<OVPreviewUserPicture> initWithItem(const PreviewObject& object);

    Kind kind() const override { return Kind::UserPicture; }
    bool isEqualToItem(const OVPreviewItem& other) const override;
    std::optional<std::filesystem::path> url() const override;
    std::optional<std::filesystem::path> previewItemURL() override;
    std::string previewItemTitle() const override;
    std::string fileName() const override;
    bool canCopy() const override { return true; }

    std::shared_ptr<SVFileLocation> location() const;
    const PictureFetch& fetch() const { return fetch_; }

    explicit OVPreviewUserPicture(PreviewObject object) : OVPreviewItem(std::move(object)) {}

private:
    PictureFetch fetch_;
};

}  // namespace lumoro
