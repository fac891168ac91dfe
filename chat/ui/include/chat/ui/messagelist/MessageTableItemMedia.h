#pragma once
// The media kinds of the first message list: a photo, a voice message and
// a document, each shown by a plain cell of its file name at a fixed height.

#include <string>

#include "chat/ui/messagelist/MessageTableItem.h"

namespace lumoro {

class MessageTableItemMedia : public MessageTableItem {
public:
    enum class Kind { Photo, Audio, Document };
    MessageTableItemMedia(Kind kind, std::string fileName) : kind_(kind), fileName_(std::move(fileName)) {}

    Kind kind() const { return kind_; }
    const std::string& fileName() const { return fileName_; }
    // Content heights: a photo's preview square, the player's and the
    // document's one line with its icon.
    double contentHeight() const;
    void makeSizeByWidth(int32_t width) override;
    std::string identifier() const override;

private:
    Kind kind_;
    std::string fileName_;
};

}  // namespace lumoro
