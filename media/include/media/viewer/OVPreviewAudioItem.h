#pragma once
// A voice message of a conversation: the cache folder's
// "<id>_<access hash>.ogg", made only when that file is not empty and within
// 16 bytes of the size the message declares.

#include "media/viewer/OVPreviewItem.h"

namespace lumoro {

class OVPreviewAudioItem : public OVPreviewItem {
public:
    static std::shared_ptr<OVPreviewAudioItem> initWithItem(const PreviewObject& object);

    Kind kind() const override { return Kind::Audio; }
    bool isEqualToItem(const OVPreviewItem& other) const override { return sameMessage(*this, other); }
    std::optional<std::filesystem::path> url() const override { return url_; }
    std::string previewItemTitle() const override { return "Voice message"; }

    explicit OVPreviewAudioItem(PreviewObject object) : OVPreviewItem(std::move(object)) {}

private:
    std::optional<std::filesystem::path> url_;
};

}  // namespace lumoro
