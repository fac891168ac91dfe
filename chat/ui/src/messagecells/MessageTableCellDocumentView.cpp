/*
 * Shows a document message as a button with a thumbnail or icon, a name, a size and a line of
 * links or progress, and runs its download, opening and cancelling. setItem fills the views;
 * updateCellState works out the state, which setCellState turns into text, icon, blur and the
 * item's own state. A click on the button follows the item's state and a click on a link follows
 * cellState_, and both lead to the same download and open steps. Download progress comes back
 * through handlers on the item's listener, which a cell must set again when it takes over a
 * running download.
 */
#include "chat/ui/messagecells/MessageTableCellDocumentView.h"

#include <cmath>
#include <cstdio>

#include "chat/engine/SenderItem.h"
#include "chat/ui/messagecells/MediaCellState.h"
#include "chat/ui/messagecells/MessageMediaViewer.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "media/images/BluredPhotoImageView.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Workspace.h"
#include "store/DocumentDownloads.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/text/OVHyperlinkTextField.h"

namespace lumoro {

using namespace media_cell;

// The action line's links come to the cell through this, which holds it weakly.
class DocumentLinkRelay : public OVHyperlinkTextFieldDelegate {
public:
    explicit DocumentLinkRelay(std::weak_ptr<plat::View> cell) : cell_(std::move(cell)) {}
    void handleURLClick(OVHyperlinkTextField&, const std::string& url) override {
        // The plain cast relies on the relay being made with a document cell, as initialize does.
        // Once the cell is gone, the lock yields null and the click is dropped.
        if (auto cell = std::static_pointer_cast<MessageTableCellDocumentView>(cell_.lock())) cell->handleURLClick(url);
    }

private:
    std::weak_ptr<plat::View> cell_;
};

namespace {

const plat::Color kLinkColor = plat::Color::rgb255(29, 128, 204);
const plat::Color kGreyText = plat::Color::rgb255(155, 155, 155);

plat::ImagePtr roundedSquare(double side) {
    auto image = plat::Image::make({side, side}, 2);
    plat::GraphicsContext context(*image);
    context.fillRoundedRect({0, 0, side, side}, 4, plat::Color::rgb255(244, 244, 244));
    return image;
}

// Drawn on the first call and shared by all document cells afterwards, so the picture must not be
// changed in place.
const plat::ImagePtr& attachBackgroundThumb() {
    static const plat::ImagePtr image = roundedSquare(100);
    return image;
}

const plat::ImagePtr& attachBackground() {
    static const plat::ImagePtr image = roundedSquare(50);
    return image;
}

// The start is read before the label is appended, so the link covers the label alone: after 7
// characters of text, it begins at 7 and runs for the label's length. The link string is what
// handleURLClick later compares.
void appendLink(plat::AttributedString& text, const std::string& key, const std::string& link) {
    plat::TextStyle style;
    style.foregroundColor = kLinkColor;
    const plat::AttributedString label(LocalizedStringTable::lookup(key), style);
    const int64_t start = text.length();
    text.append(label);
    text.setLink(link, {start, label.length()});
}

const plat::AttributedString& docStateDownload() {
    // Built on the first call and kept, so the label is looked up once for all cells.
    static const plat::AttributedString text = [] {
        plat::AttributedString built;
        appendLink(built, "Message.File.Download", "download");
        built.setFont(plat::Font::named("HelveticaNeue-Medium", 13), {0, built.length()});
        return built;
    }();
    return text;
}

// A service document's download that failed, and "Download" to try again
// (why it failed is the desktop notice's and the log's: the line has room
// for no more).
plat::AttributedString docStateFailed() {
    plat::TextStyle style;
    style.foregroundColor = plat::Color::rgb255(208, 2, 27);
    plat::AttributedString built(LocalizedStringTable::lookup("Document.DownloadFailed") + "   ", style);
    appendLink(built, "Message.File.Download", "download");
    // Set last and over the whole length, so that the message and the link share one font.
    built.setFont(plat::Font::named("HelveticaNeue", 13), {0, built.length()});
    return built;
}

// The line for a file on disk. Its links "show" and "finder" must match the names tested in
// handleURLClick, or a click would do nothing.
const plat::AttributedString& docStateLoaded() {
    static const plat::AttributedString text = [] {
        plat::AttributedString built;
        appendLink(built, "Message.File.Open", "show");
        built.appendText(u"   ");
        appendLink(built, "Message.File.ShowInFinder", "finder");
        built.setFont(plat::Font::named("HelveticaNeue", 13), {0, built.length()});
        return built;
    }();
    return text;
}

std::shared_ptr<OVTextField> plainLabel(const plat::Font& font, const plat::Color& color) {
    auto field = OVTextField::defaultTextField();
    field->setBordered(false);
    field->setBezeled(false);
    field->setEditable(false);
    field->setSelectable(false);
    field->setDrawsBackground(false);
    field->setFont(font);
    field->setTextColor(color);
    return field;
}

// Rounds a measured size up to whole points, so 41.2 becomes 42 and text is not cut. Going through
// float drops tiny excesses: 42.0000001 stays 42 instead of growing to 43.
plat::Size roundedUp(plat::Size size) {
    return {double(std::ceil(float(size.width))), double(std::ceil(float(size.height)))};
}

}  // namespace

MessageTableCellDocumentView::MessageTableCellDocumentView(plat::Rect frame) : MessageTableCellContainerView(frame) {}

MessageTableCellDocumentView::~MessageTableCellDocumentView() = default;

// Builds the views once. It needs shared_from_this, which does not work inside a constructor, so
// it is a separate step that must run before an item is set.
void MessageTableCellDocumentView::initialize() {
    MessageTableCellContainerView::initialize();
    const auto play = imageNamed("VoiceMessagePlay");
    attachButton_ = OVView::make<OVImageButton>(plat::Rect{{0, 0}, play ? play->size() : plat::Size{50, 50}});
    if (auto file = imageNamed("MessageFile")) attachButton_->setBackgroundImage(file, OVImageButton::State::Normal);
    addSubview(attachButton_);
    // The cell owns the button and the relay, so both get a weak pointer; a strong one would keep
    // the cell alive for good.
    std::weak_ptr<plat::View> weak = shared_from_this();
    attachButton_->addClickHandler([weak](OVImageButton&) {
        if (auto self = std::static_pointer_cast<MessageTableCellDocumentView>(weak.lock())) self->attachClicked();
    });
    // Inset by 1 point on each side: a button 50 wide holds a thumbnail 48 wide. The sizable mask
    // keeps that border when setItem resizes the button.
    thumbView_ = BluredPhotoImageView::make({1, 1, attachButton_->frame().width() - 2, attachButton_->frame().height() - 2});
    using namespace plat::Autoresizing;
    thumbView_->setAutoresizingMask(WidthSizable | HeightSizable);
    thumbView_->setRoundSize(4);
    // A click on the thumbnail is a click on the button that holds it.
    thumbView_->setIsNotNeedHackMouseUp(true);
    attachButton_->addSubview(thumbView_);
    icon_ = std::make_shared<plat::ImageView>(plat::Rect{});
    // With all four margins flexible, the icon keeps its size and stays centred while the button
    // changes.
    icon_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    attachButton_->addSubview(icon_);
    fileName_ = plainLabel(plat::Font::named("HelveticaNeue-Medium", 13), plat::Color::rgb(0.2, 0.2, 0.2));
    fileSize_ = plainLabel(plat::Font::named("HelveticaNeue", 12), kGreyText);
    addSubview(fileName_);
    addSubview(fileSize_);
    actions_ = std::make_shared<OVHyperlinkTextField>(plat::Rect{0, 14, 200, 20});
    actions_->setBordered(false);
    actions_->setBezeled(false);
    actions_->setDrawsBackground(false);
    relay_ = std::make_shared<DocumentLinkRelay>(weak);
    actions_->setUrlDelegate(relay_);
    addSubview(actions_);
}

// Null both for no item and for an item of another kind, which is why nearly every method here
// tests the result first.
std::shared_ptr<MessageTableItemDocument> MessageTableCellDocumentView::documentItem() const {
    return std::dynamic_pointer_cast<MessageTableItemDocument>(item());
}

void MessageTableCellDocumentView::setItem(const MessageTableItemPtr& item) {
    MessageTableCellContainerView::setItem(item);
    auto document = documentItem();
    if (!document) return;
    // The button takes its size before updateCellState runs, because showIcon centres the icon by
    // this frame.
    attachButton_->setFrame({contentRect().origin, document->thumbSize()});
    // Clears what the last item left, so its picture or blur does not show through when the new
    // item has no thumbnail ready.
    thumbView_->setIsAlwaysBlur(false);
    thumbView_->setImage(nullptr);
    if (document->isHasThumb()) {
        attachButton_->setBackgroundImage(attachBackgroundThumb(), OVImageButton::State::Normal);
        // A thumbnail already in memory is used directly; the object is the fallback.
        if (document->cachedThumb()) thumbView_->setImage(document->cachedThumb());
        else if (document->thumbObject()) thumbView_->setObject(document->thumbObject());
    } else {
        attachButton_->setBackgroundImage(attachBackground(), OVImageButton::State::Normal);
    }
    // The state the item stands in, not "present": a file still uploading or
    // absent must not offer the open and show-in-folder links.
    updateCellState();
    // The listener's handlers may still point at the cell that showed this item before, so a
    // running download is tied to this one.
    if (document->downloadItem() && document->downloadItem()->downloadState() == DownloadItem::Downloading)
        updateDownloadState();
    fileName_->setStringValue(document->fileName());
    // A width of 0 means not measured yet. The result is stored on the item, so showing it again
    // skips the measuring.
    if (document->fileNameSize().width == 0) {
        fileName_->sizeToFit();
        document->setFileNameSize(roundedUp(fileName_->bounds().size));
    }
    fileSize_->setStringValue(document->fileSize());
    if (document->fileSizeSize().width == 0) {
        fileSize_->sizeToFit();
        document->setFileSizeSize(roundedUp(fileSize_->bounds().size));
    }
    // The order matters: buildSizes reads the name's x and y, which placeTexts has just set.
    placeTexts();
    buildSizes();
}

// Expects a document item. The two text lines form a block 38 points high, centred on the button:
// a height of 50 gives an offset of 6, a height of 100 gives 31. The name and the size get the
// same origin here, and buildSizes then moves the size to the right.
void MessageTableCellDocumentView::placeTexts() {
    auto document = documentItem();
    const plat::Size thumb = document->thumbSize();
    const double o = double(std::floor(float((thumb.height - 38) / 2)));
    const plat::Point origin = contentRect().origin;
    const double x = origin.x + thumb.width + 14;
    actions_->setFrameOrigin({x, origin.y + o});
    fileName_->setFrameOrigin({x, origin.y + o + 22});
    fileSize_->setFrameOrigin({x, origin.y + o + 22});
}

void MessageTableCellDocumentView::setFrame(const plat::Rect& frame) {
    MessageTableCellContainerView::setFrame(frame);
    // The labels do not exist until initialize has run, and a frame may be set before that.
    if (fileName_ && documentItem()) buildSizes();
}

// Shares the row between name and size. With a cell 600 wide, x0 = 150 and a date 40 wide, room is
// 600 - 150 - 40 - 150 = 260. A name of 180 and a size of 50 need 231 and fit, so the size stands
// at 331. A forwarded message has 54 less, 206: now the size keeps its full width at 150 + 206 -
// 50 = 306, and the name is cut to 158.
void MessageTableCellDocumentView::buildSizes() {
    auto document = documentItem();
    if (!document) return;
    const float x0 = float(fileName_->frame().minX());
    float room = float(bounds().width()) - x0 - float(document->dateSize().width) - 150;
    if (document->isForwadedMessage()) room -= 54;
    const plat::Size name = document->fileNameSize(), size = document->fileSizeSize();
    const double y = fileName_->frame().minY();
    if (room >= name.width + size.width + 1) {
        fileName_->setFrame({x0, y, name.width, name.height});
        fileSize_->setFrame({x0 + name.width + 1, y, size.width, size.height});
    } else {
        const double sizeX = x0 + room - size.width;
        fileSize_->setFrame({sizeX, y, size.width, size.height});
        fileName_->setFrame({x0, y, sizeX - x0 + 2, name.height});
    }
}

// Reads the state from the item and the disk, then adds what the shared downloads know of a
// service document. They are asked only when the file is not on disk, so an old failure cannot
// hide a file that is present.
void MessageTableCellDocumentView::updateCellState() {
    auto document = documentItem();
    if (!document) return;
    const bool present = document->localFile().has_value();
    int32_t state = stateOf(*document, present);
    // A service document's own download (no download item follows it).
    const auto& announced = document->message1();
    const DocumentDownloads::State download = announced && !present
                                                  ? DocumentDownloads::shared().stateOf(announced->mFilename.value_or(""))
                                                  : DocumentDownloads::State{};
    // Only an absent file is raised to downloading; a running upload or another state is not
    // overridden.
    if (state == Absent && download.downloading) state = Downloading;
    setCellState(state);
    // Both texts come after setCellState, which writes the general line for the state; set
    // earlier, they would be overwritten.
    if (state == Downloading && download.downloading) {
        setProgressStringValue(0, "Document.DownloadingService");
    } else if (state == Absent && !download.failure.empty()) {
        LUM_LOG_INFO("the document cell tells its download failed: %s", download.failure.c_str());
        actions_->setAttributedStringValue(docStateFailed());
    }
}

// Works in three steps: the links for the cell state, then the matching state on the item, then
// icon and blur from the item's state. The item's state has to be set before the last step reads
// it. A cancelled transfer has no text of its own but counts as not downloaded, so it gets the
// download icon.
void MessageTableCellDocumentView::setCellState(int32_t state) {
    cellState_ = state;
    auto document = documentItem();
    if (!document) return;
    switch (state) {
        case Present: actions_->setAttributedStringValue(docStateLoaded()); break;
        case Sending: actions_->setAttributedStringValue({}); break;
        case Absent: actions_->setAttributedStringValue(docStateDownload()); break;
        default: break;
    }
    switch (state) {
        case Present: document->setState(MessageTableItemDocument::Downloaded); break;
        case Sending: {
            document->setState(MessageTableItemDocument::Uploading);
            const auto& sender = document->messageSender();
            // Progress is a fraction and the text wants a percentage: 0.42 is shown as 42. Without
            // a sender it starts at 0.
            setProgressStringValue(sender ? sender->progress() * 100 : 0, "Document.Uploading");
            break;
        }
        case Cancelled:
        case Absent: document->setState(MessageTableItemDocument::NotDownloaded); break;
        case Downloading: document->setState(MessageTableItemDocument::Downloading); break;
        default: break;
    }
    const bool thumb = document->isHasThumb();
    switch (document->state()) {
        case MessageTableItemDocument::NotDownloaded:
            showIcon(thumb ? "Download" : "MessageFileDownload");
            thumbView_->setIsAlwaysBlur(true);
            break;
        case MessageTableItemDocument::Downloading: {
            showIcon("MessageFile");
            thumbView_->setIsAlwaysBlur(true);
            const auto& download = document->downloadItem();
            // There may be no download item, as with a service document; 0 then stands until
            // updateCellState puts its own text there.
            setProgressStringValue(download ? download->progress() * 100 : 0, "Document.Downloading");
            break;
        }
        case MessageTableItemDocument::Uploading:
            showIcon("MessageFile");
            thumbView_->setIsAlwaysBlur(true);
            break;
        case MessageTableItemDocument::Downloaded:
            // A loaded picture speaks for itself, so the empty name hides the icon; without a
            // thumbnail the file icon stays.
            showIcon(thumb ? "" : "MessageFile");
            thumbView_->setIsAlwaysBlur(false);
            break;
        default: break;
    }
    setNeedsDisplay(true);
}

// An empty name or a picture that is not found hides the icon. Otherwise it is centred on whole
// points: a picture 21 wide in a button 50 wide gives 14.5, rounded to 15.
void MessageTableCellDocumentView::showIcon(const std::string& name) {
    iconName_ = name;
    const plat::ImagePtr image = name.empty() ? nullptr : imageNamed(name);
    icon_->setHidden(!image);
    icon_->setImage(image);
    if (!image) return;
    const plat::Size outer = attachButton_->frame().size, inner = image->size();
    icon_->setFrame({std::round((outer.width - inner.width) / 2), std::round((outer.height - inner.height) / 2),
                     inner.width, inner.height});
}

// The key must lead to a format that takes exactly one floating-point value, as that is all that
// is passed. A result longer than 255 bytes is cut short.
void MessageTableCellDocumentView::setProgressStringValue(float value, const std::string& formatKey) {
    const std::string format = LocalizedStringTable::lookup(formatKey);
    char text[256];
    std::snprintf(text, sizeof text, format.c_str(), double(value));
    plat::TextStyle style;
    style.font = plat::Font::named("HelveticaNeue", 13);
    style.foregroundColor = kGreyText;
    actions_->setAttributedStringValue(plat::AttributedString(std::string(text), style));
}

// Zero is shown before the start, so the click is answered at once. The handlers are tied last,
// because updateDownloadState gives up when the item has no listener.
void MessageTableCellDocumentView::startDownload() {
    auto document = documentItem();
    if (!document) return;
    setProgressStringValue(0, "Document.Downloading");
    document->startDownload(DownloadItem::Kind::Document, true);
    updateCellState();
    updateDownloadState();
}

// The handlers belong to the item's listener and hold the cell weakly: a
// cell that shows the item later takes them over.
void MessageTableCellDocumentView::updateDownloadState() {
    auto document = documentItem();
    const auto& listener = document ? document->downloadListener() : nullptr;
    if (!listener) return;
    std::weak_ptr<plat::View> weak = shared_from_this();
    // The item owns the listener and the listener holds these handlers, so a strong pointer back
    // to the item would be a cycle.
    std::weak_ptr<MessageTableItemDocument> shown = document;
    listener->setCompleteHandler([weak, shown](const DownloadItemPtr&) {
        auto item = shown.lock();
        if (!item) return;
        // Belongs to the item, so it runs even if the cell is gone or shows another message; only
        // the redraw below depends on the cell.
        item->doAfterDownload();
        auto self = std::static_pointer_cast<MessageTableCellDocumentView>(weak.lock());
        if (self && self->documentItem() == item) self->updateCellState();
        item->setDownloadItem(nullptr);
        if (!item->localFile()) LUM_LOG_WARN("the document's download ended without its file");
    });
    listener->setProgressHandler([weak, shown](const DownloadItemPtr& download) {
        auto self = std::static_pointer_cast<MessageTableCellDocumentView>(weak.lock());
        // A reused cell must not show the progress of the item it had before.
        if (!self || self->documentItem() != shown.lock()) return;
        // The first report may find the cell in another state; the full update brings icon and
        // blur along, and the text is set afterwards so that it stays.
        if (self->cellState() != Downloading) self->updateCellState();
        self->setProgressStringValue(float(download->progress() * 100), "Document.Downloading");
    });
}

// One button, four meanings: open, download, stop the download, or drop the message being
// uploaded. The item's state chooses.
void MessageTableCellDocumentView::attachClicked() {
    auto document = documentItem();
    if (!document) return;
    switch (document->state()) {
        case MessageTableItemDocument::Downloaded:
            // The file may have gone since it was downloaded; the click then falls through and
            // fetches it again.
            if (document->localFile()) {
                open();
                break;
            }
            [[fallthrough]];
        case MessageTableItemDocument::NotDownloaded:
            if (document->canDownload()) startDownload();
            else handleURLClick("download");
            break;
        case MessageTableItemDocument::Downloading:
            if (const auto& download = document->downloadItem()) download->cancel();
            // The item is dropped before the state is worked out again, so the cancelled download
            // no longer counts as the item's own.
            document->setDownloadItem(nullptr);
            updateCellState();
            break;
        case MessageTableItemDocument::Uploading: deleteAndCancel(); break;
        default: break;
    }
}

void MessageTableCellDocumentView::handleURLClick(const std::string& link) {
    // Links work only in the two states that offer them, so a late click during a transfer has no
    // effect.
    if (cellState_ != Present && cellState_ != Absent) return;
    auto document = documentItem();
    if (!document) return;
    if (link == "download") {
        // The item's own download goes first; the screen is asked only for a service document that
        // has none.
        if (document->canDownload()) {
            startDownload();
        } else if (document->message1()) {
            LUM_LOG_INFO("the document cell's Download is clicked");
            if (auto sending = this->sending()) sending->downloadDocumentOfItem(document);
        }
    } else if (link == "finder") {
        // The disk is asked again at the click, because the file can vanish after the links were
        // drawn.
        const auto file = document->localFile();
        if (!file) {
            LUM_LOG_INFO("a document's file is not on disk: nothing to show in the file manager");
            return;
        }
        plat::workspace::showItemInFileManager(file->string());
    } else if (link == "show") {
        open();
    }
}

void MessageTableCellDocumentView::open() {
    auto document = documentItem();
    if (!document) return;
    // The path is looked up now and handed over with the item, so the viewer is called only when a
    // file was found.
    if (const auto file = document->localFile()) MessageMediaViewer::open(document, *file);
    else LUM_LOG_WARN("the document's file is gone: there is nothing to open");
}

// Everything this cell shows is a subview, which leaves nothing to paint here.
void MessageTableCellDocumentView::drawContent(const plat::Rect&) {}

}  // namespace lumoro
