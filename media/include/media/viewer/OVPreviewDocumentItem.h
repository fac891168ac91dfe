#pragma once
// A document of a conversation. Its file is the one it was saved in on
// receipt (in the documents folder, see ReceivedDocuments); else it is
// looked up in the message-files folder, by a bare name: the instant
// message's file name, else the text after the last ":" of its content.
// Names with a path, "." or "..", and files that resolve outside the
// folder, are refused; with no file the item is not made.

#include "media/viewer/OVPreviewItem.h"

namespace lumoro {

class TL_document;

class OVPreviewDocumentItem : public OVPreviewItem {
public:
    static std::shared_ptr<OVPreviewDocumentItem> initWithItem(const PreviewObject& object);

    Kind kind() const override { return Kind::Document; }
    bool isEqualToItem(const OVPreviewItem& other) const override;
    std::optional<std::filesystem::path> url() const override { return url_; }
    // The document's file name from the stored message, or "".
    std::string previewItemTitle() const override;
    std::string fileName() const override { return previewItemTitle(); }
    plat::ImagePtr previewImage() override;
    // Pictures only ("image/" documents).
    bool canCopy() const override;

    // The document of the stored message, or none.
    std::shared_ptr<TL_document> document() const;
    // The message-files folder's file named after the content's last ":", or none.
    std::optional<std::filesystem::path> mediaPath() const;

    // `name` inside the message-files folder when it is a bare name of an
    // existing regular file there; none otherwise.
    static std::optional<std::filesystem::path> fileInMessageFiles(const std::string& name);

    explicit OVPreviewDocumentItem(PreviewObject object) : OVPreviewItem(std::move(object)) {}

private:
    std::optional<std::filesystem::path> url_;
    plat::ImagePtr preview_;
    bool previewMade_ = false;
};

}  // namespace lumoro
