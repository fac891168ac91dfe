#pragma once
// A video of a conversation: the cache folder's "<id>_<access hash>.mp4".

#include "media/viewer/OVPreviewItem.h"

namespace lumoro {

class OVPreviewVideoItem : public OVPreviewItem {
public:
    static std::shared_ptr<OVPreviewVideoItem> initWithItem(const PreviewObject& object);
    // A video of a local file, without a preview object.
    static std::shared_ptr<OVPreviewVideoItem> initWithPath(const std::filesystem::path& path) {
        auto item = std::make_shared<OVPreviewVideoItem>(PreviewObject{});
        item->url_ = path;
        return item;
    }

    Kind kind() const override { return Kind::Video; }
    bool isEqualToItem(const OVPreviewItem& other) const override { return sameMessage(*this, other); }
    std::optional<std::filesystem::path> url() const override { return url_; }
    std::string previewItemTitle() const override { return "Video"; }

    explicit OVPreviewVideoItem(PreviewObject object) : OVPreviewItem(std::move(object)) {}

private:
    std::optional<std::filesystem::path> url_;
};

}  // namespace lumoro
