/*
 * Shows the current item of a data source in one shared window, as a picture above a bar with two
 * buttons and a title. Changing or refreshing the item ends in show(), which takes the item's own
 * picture or reads its path, scales the result to the preview area and asks for a redraw. Reading
 * tries a PDF's first page, then the picture formats Qt knows, then plain text. The content view
 * turns window positions into top-left ones and passes clicks to the panel, which filters them for
 * the delegate, while keys go to the delegate directly. Scaling happens when an item is shown, not
 * when the view is drawn.
 */
#include "platform/ui/PreviewPanel.h"

#include <QFile>
#include <QFont>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QStringDecoder>
#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>

#include "Backend.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

constexpr double kWidth = 640;
constexpr double kHeight = 520;
constexpr double kButtonWidth = 90;
constexpr int kPdfDpi = 72;

// Takes the pixels over from the caller. A null picture becomes a null pointer, so the readers can
// pass a failed decode straight through without testing it themselves.
ImagePtr imageOfQImage(QImage picture) {
    if (picture.isNull()) return nullptr;
    picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    auto image = std::make_shared<Image>();
    image->impl().image = std::move(picture);
    return image;
}

// Shrinks to fit with the proportions kept but never enlarges, because the scale is capped at 1.
// For example 1280x520 in 640x460 gets min(1, 0.5, 0.88) = 0.5 and becomes 640x260. A very flat
// 4000x2 gets 0.16, and its height would round to 0, so each side is held to at least one pixel.
// An empty size or area leaves the size as it is.
QSize fitted(QSize size, Size fit) {
    if (size.isEmpty() || fit.width <= 0 || fit.height <= 0) return size;
    const double scale = std::min({1.0, fit.width / size.width(), fit.height / size.height()});
    return QSize(std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
}

// Decides by content, so a PDF under another name is still found. A file that cannot be opened
// counts as no PDF; the picture reader then fails on it and logs the reason.
bool isPdf(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A file shorter than five bytes yields fewer bytes and simply compares unequal.
    return file.read(5) == "%PDF-";
}

// Logs and returns null in one expression, so that a refusal in readPdfFirstPage() is a single
// return.
ImagePtr unreadablePdf(const char* why) {
    LUM_LOG_WARN("preview not readable: the PDF %s", why);
    return nullptr;
}

// The checks run from the document down to the page size, because each later call relies on the
// earlier result; the size also divides below, so an empty one has to be refused first.
ImagePtr readPdfFirstPage(const std::filesystem::path& path, Size fit) {
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(QString::fromStdString(path.string()));
    if (!document) return unreadablePdf("does not open");
    if (document->isLocked()) return unreadablePdf("is locked");
    if (document->numPages() < 1) return unreadablePdf("has no page");
    std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page) return unreadablePdf("has no first page");
    const QSizeF points = page->pageSizeF();
    if (points.isEmpty()) return unreadablePdf("has an empty first page");
    // Unlike fitted(), this may exceed 1: a page is drawn from its description and stays sharp
    // when enlarged. A page of 612x792 points in 640x480 gets min(1.05, 0.61), so it is rendered
    // at about 44 dpi and comes out about 480 pixels high.
    const double scale = std::min(fit.width / points.width(), fit.height / points.height());
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return imageOfQImage(page->renderToImage(kPdfDpi * scale, kPdfDpi * scale));
}

// Text files show as a page: what fits of their start, wrapped at words.
constexpr qint64 kTextPreviewBytes = 64 * 1024;
// Kept free on all four sides, so a page 640 wide leaves 592 for the lines.
constexpr int kTextMargin = 24;

// UTF-8 without control characters beside tabs, line and page breaks.
bool looksLikeText(const QByteArray& bytes) {
    // An empty file is no text and gets no blank page; the item then falls back to its title.
    if (bytes.isEmpty()) return false;
    for (const char c : bytes) {
        // Plain char may be signed. Without the cast the bytes of a multi-byte character would be
        // negative and fail the test for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') || byte == 0x7F) return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() works lazily: turning its result into a QString is what runs the decoder and sets
    // the error state read below. The string itself is not needed.
    const QString decoded = utf8.decode(bytes);
    // A cut at the read limit may split the last character: only that may be broken.
    return !utf8.hasError() || bytes.size() >= kTextPreviewBytes;
}

// The last resort of readPicture(), after the picture reader has failed. It returns null without
// logging, because the caller then reports the picture reader's error.
ImagePtr readTextPage(const std::filesystem::path& path, Size fit) {
    // A picture's name on text is a damaged picture, not a text.
    const QMimeType kind = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path.string()));
    // inherits() also accepts types derived from plain text, such as source code.
    if (!kind.inherits(QStringLiteral("text/plain"))) return nullptr;
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    // Reading stops at the limit, so a huge log file costs no more than a small one.
    const QByteArray bytes = file.read(kTextPreviewBytes);
    if (!looksLikeText(bytes)) return nullptr;
    // At least one pixel each way, because QImage is null at size zero and could not be painted
    // on.
    const QSize page(std::max(1, int(fit.width)), std::max(1, int(fit.height)));
    QImage picture(page, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the whole page has to be filled before drawing.
    picture.fill(QColor(255, 255, 255));
    QPainter painter(&picture);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    // drawText() clips to this rectangle, which is what cuts a long text off at the lower margin.
    const QRect lines(kTextMargin, kTextMargin, page.width() - 2 * kTextMargin, page.height() - 2 * kTextMargin);
    painter.drawText(lines, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromUtf8(bytes));
    // The painter still refers to the picture and has to finish before the pixels are moved away.
    painter.end();
    return imageOfQImage(std::move(picture));
}

// The preview area and the bar below it; clicks and keys go to the panel.
class PreviewContentView : public View {
public:
    PreviewContentView(PreviewPanel& panel, Rect frame) : View(frame), panel_(panel) {}
    // With y growing downwards, the preview area starts at 0 and the bar lies at the large y
    // values the constructor computes.
    bool isFlipped() const override { return true; }

    void drawRect(const Rect&) override {
        GraphicsContext* context = GraphicsContext::current();
        if (!context) return;
        context->fillRect(bounds(), Color::rgb255(30, 30, 30));
        const ImagePtr& picture = panel_.shownPicture();
        if (!picture) return;
        const Rect area = panel_.previewArea();
        const Size size = picture->size();
        // Centres the picture on whole units: 333 wide in 640 leaves 153.5 on the left, floored to
        // 153, so pixels are not smeared over two columns.
        const Rect place{area.minX() + std::floor((area.width() - size.width) / 2),
                         area.minY() + std::floor((area.height() - size.height) / 2), size.width, size.height};
        picture->drawInRect(*context, place);
    }
    void mouseDown(const Event& e) override { panel_.mouseDownAt(topLeftOf(e), e.clickCount); }
    void rightMouseDown(const Event& e) override { panel_.rightMouseDownAt(topLeftOf(e)); }
    // The Command and Shift test comes before the plain Command ones, and the first match wins. An
    // unlisted key ends here and does not go on to the next responder.
    void keyDown(const Event& e) override {
        PreviewPanelDelegate* delegate = panel_.delegate();
        if (!delegate) return;
        const bool command = (e.modifierFlags & ModifierFlag::Command) != 0;
        const bool shift = (e.modifierFlags & ModifierFlag::Shift) != 0;
        if (command && shift && e.keyCode == KeyCode::R) delegate->showInFolder();
        else if (command && e.keyCode == KeyCode::C) delegate->copy();
        else if (command && e.keyCode == KeyCode::S) delegate->save();
        else if (e.keyCode == KeyCode::RightArrow) delegate->nextItemCheck();
        else if (e.keyCode == KeyCode::LeftArrow) delegate->prevItemCheck();
        else if (e.keyCode == KeyCode::Escape) panel_.orderOut();
    }
    // Needed for makeKeyAndOrderFront(), which makes this view the first responder so that keys
    // reach keyDown().
    bool acceptsFirstResponder() const override { return true; }

private:
    // Window positions count from the bottom: in a view 520 high, y = 500 is 20 below the top.
    // This relies on the view filling the window as its content view.
    Point topLeftOf(const Event& e) const { return {e.locationInWindow.x, bounds().height() - e.locationInWindow.y}; }
    // A plain reference, so the panel has to outlive the view.
    PreviewPanel& panel_;
};

}  // namespace

struct PreviewPanel::Impl {
    std::unique_ptr<Window> window;
    std::shared_ptr<PreviewContentView> content;
    std::shared_ptr<TextField> title;
    std::shared_ptr<PushButton> previous, next;
};

namespace {
// Created on first use and not deleted here, so references handed out stay usable. There is no
// lock, so the first calls must not race.
PreviewPanel* gShared = nullptr;
}

PreviewPanel& PreviewPanel::sharedPreviewPanel() {
    if (!gShared) gShared = new PreviewPanel();
    return *gShared;
}

// Lets a caller ask about the panel without creating it and its window.
bool PreviewPanel::sharedPreviewPanelExists() { return gShared != nullptr; }

PreviewPanel::PreviewPanel() : impl_(std::make_unique<Impl>()) {
    impl_->window = std::make_unique<Window>(Rect{0, 0, kWidth, kHeight});
    impl_->window->setTitle("Preview");
    impl_->content = std::make_shared<PreviewContentView>(*this, Rect{0, 0, kWidth, kHeight});
    impl_->content->setAutoresizingMask(Autoresizing::WidthSizable | Autoresizing::HeightSizable);
    const double barY = kHeight - kButtonBarHeight + 8;
    impl_->previous = std::make_shared<PushButton>(Rect{10, barY, kButtonWidth, 28});
    impl_->previous->setTitle("\u25C0");
    // The delegate is looked up at click time, so it may be set, changed or removed after the
    // panel is built.
    impl_->previous->setAction([this] {
        if (delegate_) delegate_->prevItemCheck();
    });
    impl_->next = std::make_shared<PushButton>(Rect{kWidth - 10 - kButtonWidth, barY, kButtonWidth, 28});
    impl_->next->setTitle("\u25B6");
    impl_->next->setAutoresizingMask(Autoresizing::MinXMargin);
    impl_->next->setAction([this] {
        if (delegate_) delegate_->nextItemCheck();
    });
    // Fills the gap between the buttons: it starts at 110 and is 420 wide, ending at 530, which
    // leaves 10 on either side of it.
    impl_->title = std::make_shared<TextField>(Rect{20 + kButtonWidth, barY + 4, kWidth - 40 - 2 * kButtonWidth, 20});
    impl_->title->setEditable(false);
    impl_->title->setBezeled(false);
    impl_->title->setDrawsBackground(false);
    impl_->title->setTextColor(Color::rgb255(230, 230, 230));
    impl_->title->setAlignment(TextAlignment::Center);
    impl_->title->setAutoresizingMask(Autoresizing::WidthSizable);
    // The vertical margin is added to the horizontal mask set above; setting it alone would drop
    // the title's stretching and the right-hand button's hold on its edge. In this flipped view it
    // keeps the bar at the bottom.
    for (const auto& bottom : std::initializer_list<ViewPtr>{impl_->previous, impl_->next, impl_->title}) {
        bottom->setAutoresizingMask(bottom->autoresizingMask() | Autoresizing::MinYMargin);
        impl_->content->addSubview(bottom);
    }
    impl_->window->setContentView(impl_->content);
}

Window& PreviewPanel::window() { return *impl_->window; }

// The provider may set the panel up and even show an item before returning; makeKeyAndOrderFront()
// allows for both.
void PreviewPanel::updateController() {
    if (provider_) provider_(*this);
}

bool PreviewPanel::isVisible() const { return impl_->window->isVisible(); }

void PreviewPanel::makeKeyAndOrderFront() {
    // Taken before the provider runs, since a show() from inside it is exactly what the comparison
    // below has to notice.
    const int shownBefore = showCount_;
    updateController();
    impl_->window->makeKeyAndOrderFront();
    impl_->window->makeFirstResponder(impl_->content.get());
    // A controller that took the panel has shown its current item already:
    // showing it again would read (and scale) the same picture twice.
    if (showCount_ == shownBefore) setCurrentPreviewItemIndex(index_);
}

void PreviewPanel::orderOut() { impl_->window->orderOut(); }

void PreviewPanel::setCurrentPreviewItemIndex(int index) {
    const int count = source_ ? source_->numberOfPreviewItems() : 0;
    // Out-of-range indexes go to the nearest item: of 5 items, 7 becomes 4 and -1 becomes 0. The
    // empty case is split off because std::clamp needs an upper bound not below the lower one.
    index_ = count <= 0 ? 0 : std::clamp(index, 0, count - 1);
    refreshCurrentPreviewItem();
}

void PreviewPanel::refreshCurrentPreviewItem() {
    const int count = source_ ? source_->numberOfPreviewItems() : 0;
    // The count is asked for again because the source may have shrunk since the index was set. An
    // index now past the end shows an empty item, which clears the panel.
    show(count > 0 && index_ < count ? source_->previewItemAt(index_) : PreviewPanelItem{});
}

Rect PreviewPanel::previewArea() const {
    const Rect bounds = impl_->content->bounds();
    // A window lower than the bar gives an empty area rather than a negative height.
    return {0, 0, bounds.width(), std::max(0.0, bounds.height() - kButtonBarHeight)};
}

// Expects a point measured from the top left. The comparisons are strict, so the edges do not
// count, and neither does the band of kTopBand at the top.
bool PreviewPanel::isInPreviewArea(Point p) const {
    const Rect area = previewArea();
    if (area.width() <= 0) return false;
    return p.x > area.minX() && p.x < area.minX() + area.width() && p.y > area.minY() + kTopBand &&
           p.y < area.minY() + area.height();
}

void PreviewPanel::mouseDownAt(Point p, int clickCount) {
    // Each click of a double click counts as a click of its own.
    if (clickCount < 1 || !isInPreviewArea(p) || !delegate_) return;
    delegate_->previewAreaClicked();
}

void PreviewPanel::rightMouseDownAt(Point p) {
    if (!isInPreviewArea(p) || !delegate_) return;
    // A null menu means nothing pops up. The position is turned back to count from the bottom,
    // undoing topLeftOf(): 20 in a height of 520 becomes 500.
    if (MenuPtr menu = delegate_->previewAreaMenu())
        Menu::popUpContextMenu(*menu, {p.x, impl_->content->bounds().height() - p.y}, *impl_->content);
}

ImagePtr PreviewPanel::readPicture(const std::filesystem::path& path, Size fit) {
    if (isPdf(path)) return readPdfFirstPage(path, fit);
    QImageReader reader(QString::fromStdString(path.string()));
    // Applies the orientation stored in the file, so that photos taken sideways come out upright.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Has to be set before read(), letting the decoder scale while it loads. Formats that cannot
    // tell their size beforehand give an invalid one and are read at full size.
    if (size.isValid()) reader.setScaledSize(fitted(size, fit));
    QImage picture = reader.read();
    if (picture.isNull()) {
        // Text is tried before the warning, so a readable text file logs nothing.
        if (ImagePtr text = readTextPage(path, fit)) return text;
        LUM_LOG_WARN("preview not readable: %s", reader.errorString().toStdString().c_str());
        return nullptr;
    }
    return imageOfQImage(std::move(picture));
}

void PreviewPanel::show(const PreviewPanelItem& item) {
    const Rect area = previewArea();
    const Size fit{area.width(), area.height()};
    // Cleared first, so that an item that cannot be read does not leave the previous picture
    // standing.
    shown_ = nullptr;
    // A picture in memory wins over the path, which is then not read at all. scaled() returns a
    // new image, so the item's own pixels stay untouched.
    if (item.picture) {
        const QSize size = fitted(QSize(item.picture->pixelWidth(), item.picture->pixelHeight()), fit);
        shown_ = imageOfQImage(item.picture->impl().image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else if (item.path) {
        shown_ = readPicture(*item.path, fit);
    }
    shownTitle_ = item.title;
    // Without a picture the title alone can still stand for the item; Nothing is left for items
    // that have neither.
    shows_ = shown_ ? PreviewShows::Picture : (item.title.empty() ? PreviewShows::Nothing : PreviewShows::Title);
    impl_->title->setStringValue(item.title);
    impl_->window->setTitle(item.title.empty() ? "Preview" : item.title);
    impl_->content->setNeedsDisplay(true);
    // Counted for empty and unreadable items too, since makeKeyAndOrderFront() asks whether show()
    // ran, not whether it found a picture.
    ++showCount_;
}

}  // namespace plat
