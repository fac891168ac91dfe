/*
 * Shows a photo message in a blurring image view, opens it in the media viewer on a tap and lets
 * it be dragged out as a file. Setting an item hands its pictures to the view and then applies the
 * item's state, which controls the blur. Opening and dragging both look for the file on disk at
 * that moment, so a photo can be visible and yet have nothing to open or drag.
 */
#include "chat/ui/messagecells/MessageTableCellPhotoView.h"

#include <cmath>
#include <filesystem>

#include "chat/ui/messagecells/MediaCellState.h"
#include "chat/ui/messagecells/MessageMediaViewer.h"
#include "media/images/BluredPhotoImageView.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {

// The error_code overload reports a failed lookup as false instead of throwing. A missing path, a
// directory and an unreadable location therefore all give nullopt.
std::optional<std::filesystem::path> existingFile(const std::optional<std::filesystem::path>& file) {
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error)) return std::nullopt;
    return file;
}

}  // namespace

MessageTableCellPhotoView::MessageTableCellPhotoView(plat::Rect frame) : MessageTableCellContainerView(frame) {}

// The views are built here and not in the constructor because shared_from_this() works only once a
// shared pointer owns the cell. It must run before setItem(), which uses imageView_ unchecked.
void MessageTableCellPhotoView::initialize() {
    MessageTableCellContainerView::initialize();
    imageView_ = BluredPhotoImageView::make({0, 0, 20, 20});
    imageView_->setWantsLayer(true);
    imageView_->setRoundSize(MessageTableItemPhoto::kCornerRadius);
    imageView_->setBorderColor(plat::Color::rgb255(243, 243, 243));
    imageView_->setBorderWidth(1.0f);
    // The cell holds the image view and the view holds this block, so a strong reference would
    // form a cycle.
    std::weak_ptr<plat::View> weak = shared_from_this();
    imageView_->setTapBlock([weak] {
        if (auto self = std::static_pointer_cast<MessageTableCellPhotoView>(weak.lock())) self->open();
    });
    addSubview(imageView_);
}

std::shared_ptr<MessageTableItemPhoto> MessageTableCellPhotoView::photoItem() const {
    return std::dynamic_pointer_cast<MessageTableItemPhoto>(item());
}

void MessageTableCellPhotoView::setItem(const MessageTableItemPtr& item) {
    MessageTableCellContainerView::setItem(item);
    auto photo = photoItem();
    if (!photo) {
        // A reused cell shows nothing of the photo it showed before.
        imageView_->setPhoto(nullptr);
        return;
    }
    imageView_->setFrame({contentRect().origin, photo->blockSize()});
    // The rounded copy is what the view shows, and what its blur switch shows again.
    imageView_->setPhotoPictures(photo->pictures());
    updateCellState();
}

void MessageTableCellPhotoView::updateCellState() {
    auto photo = photoItem();
    if (!photo) return;
    setCellState(media_cell::stateOf(*photo, true));
}

// Only Sending and Present touch the blur; any other state leaves it as it was.
void MessageTableCellPhotoView::setCellState(int32_t state) {
    cellState_ = state;
    if (state == media_cell::Sending) imageView_->setIsAlwaysBlur(true);
    else if (state == media_cell::Present) imageView_->setIsAlwaysBlur(false);
    setNeedsDisplay(true);
}

void MessageTableCellPhotoView::open() {
    auto photo = photoItem();
    if (!photo) return;
    if (const auto file = existingFile(photo->mediaPath())) MessageMediaViewer::open(photo, *file);
    else LUM_LOG_WARN("the photo's file is gone: there is nothing to open");
}

// The file path is required, while the TIFF data is added only if the view holds an image at the
// time.
std::optional<plat::DragContents> MessageTableCellPhotoView::dragContents() const {
    auto photo = photoItem();
    if (!photo) return std::nullopt;
    const auto file = existingFile(photo->mediaPath());
    if (!file) return std::nullopt;
    plat::DragContents contents;
    contents.pasteboardName = kImagePasteboard;
    contents.filenames = {file->string()};
    contents.text = file->string();
    if (const auto& image = imageView_->image()) contents.tiff = image->tiffData();
    return contents;
}

void MessageTableCellPhotoView::mouseDragged(const plat::Event& e) {
    // Only a drag that starts on the picture; beside it nothing, not even the list's handling.
    const plat::Point at = convertPointFromWindow(e.locationInWindow);
    if (!imageView_->frame().contains(at)) return;
    const auto contents = dragContents();
    if (!contents) return;
    const plat::Size size = imageView_->frame().size;
    // The last argument is the middle of the picture: (100, 50) for a size of 200 by 100.
    plat::beginDrag(*this, *contents, imageView_->image(), {size.width / 2, size.height / 2});
}

// The border is a filled shape larger than the picture, which covers its middle. With a border of
// 1, a picture at (10, 10) sized 100 by 80 gets a fill at (9, 9) sized 102 by 82. The colour is
// dereferenced unchecked, so it has to stay set as initialize() leaves it.
void MessageTableCellPhotoView::drawContent(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const double border = std::floor(imageView_->borderWidth());
    const plat::Rect picture = imageView_->frame();
    const plat::Rect frame{picture.minX() - border, picture.minY() - border, picture.width() + 2 * border,
                           picture.height() + 2 * border};
    context->fillRoundedRect(frame, imageView_->roundSize(), *imageView_->borderColor());
}

}  // namespace lumoro
