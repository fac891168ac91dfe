/*
 * Translates between Qt's drag and drop and the platform's own drag types, in both directions. For
 * incoming drags an event filter on the view's widget turns Qt events into calls on a
 * DragDestination. Outgoing drags are packed into MIME data by one helper, which the synthetic
 * drags in synth also use, so both carry the same formats. The synthetic ones send enter and drop
 * events straight to the widgets, with no pointer involved.
 */
#include "platform/ui/DragDestination.h"

#include <QDrag>
#include <QPixmap>

#include "platform/ui/DragSource.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QUrl>

#include "Backend.h"
#include "Widgets.h"

namespace plat {

namespace {

// Files, images and text are reported only if the view registered for them, while a pasteboard
// name is reported regardless. With several formats that have no slash, the last one wins.
DraggingInfo infoFrom(const QMimeData* mime, const std::vector<std::string>& accepted) {
    DraggingInfo info;
    auto takes = [&](const char* type) {
        for (const std::string& kind : accepted)
            if (kind == type) return true;
        return false;
    };
    if (!mime) return info;
    // A named pasteboard of ours travels as a format of its own name (no MIME type has no slash).
    for (const QString& format : mime->formats())
        if (!format.contains('/')) info.pasteboardName = format.toStdString();
    // Web links and other remote URLs are skipped, and the type is listed only if at least one
    // local file remains.
    if (mime->hasUrls() && takes(kFilenamesPboardType)) {
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile()) info.filenames.push_back(url.toLocalFile().toStdString());
        if (!info.filenames.empty()) info.types.push_back(kFilenamesPboardType);
    }
    if ((mime->hasImage() || mime->hasFormat("image/tiff")) && takes(kTIFFPboardType)) {
        info.types.push_back(kTIFFPboardType);
        // An image offered in another format lists the type but leaves these bytes empty.
        const QByteArray tiff = mime->data("image/tiff");
        info.tiffData.assign(tiff.begin(), tiff.end());
    }
    // Only the presence of text is reported; the text itself is not copied into the info.
    if (mime->hasText() && takes(kStringPboardType)) info.types.push_back(kStringPboardType);
    return info;
}

unsigned operationsOf(Qt::DropActions actions) {
    unsigned operations = 0;
    if (actions & Qt::CopyAction) operations |= unsigned(DragOperation::Copy);
    if (actions & Qt::LinkAction) operations |= unsigned(DragOperation::Link);
    if (actions & Qt::MoveAction) operations |= unsigned(DragOperation::Move);
    return operations;
}

// Empty fields add no format. A pasteboard name serves as both format and payload, and must
// contain no slash or infoFrom will not recognise it.
std::unique_ptr<QMimeData> mimeOf(const DragContents& contents) {
    auto mime = std::make_unique<QMimeData>();
    if (!contents.filenames.empty()) {
        QList<QUrl> urls;
        for (const std::string& path : contents.filenames) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        mime->setUrls(urls);
    }
    if (!contents.text.empty()) mime->setText(QString::fromStdString(contents.text));
    if (!contents.tiff.empty())
        mime->setData("image/tiff", QByteArray(contents.tiff.data(), qsizetype(contents.tiff.size())));
    if (!contents.pasteboardName.empty())
        mime->setData(QString::fromStdString(contents.pasteboardName), QByteArray(contents.pasteboardName.c_str()));
    return mime;
}

// Sends a drag of `mime` to the point of the window as the toolkit does: the
// deepest widget there that takes drops, else its nearest ancestor that does.
bool sendDrag(Window& window, Point inWindow, QMimeData* mime, bool drop) {
    View* content = window.contentView();
    if (!content) return false;
    QWidget* root = content->backend().widget;
    const Point local = content->convertPointFromWindow(inWindow);
    // View coordinates run up from the bottom and Qt's run down from the top: in a view 200 high,
    // y 150 becomes 50.
    const QPoint at(int(local.x), int(content->bounds().height() - local.y));
    QWidget* target = root->childAt(at);
    if (!target) target = root;
    for (; target; target = target->parentWidget()) {
        if (!target->acceptDrops()) continue;
        const QPoint point = target->mapFrom(root, at);
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A widget may take drops in general and still refuse this one; its ancestors are then
        // asked in turn.
        if (!enter.isAccepted()) continue;
        if (!drop) return false;
        QDropEvent dropped(QPointF(point), Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }
    return false;
}

// The widget owns the filter as its parent, while the destination is held weakly, so registering a
// view does not keep its destination alive.
class DropFilter : public QObject {
public:
    DropFilter(QObject* parent, std::vector<std::string> types, std::weak_ptr<DragDestination> destination)
        : QObject(parent), types_(std::move(types)), destination_(std::move(destination)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The locked pointer keeps the destination alive for the whole event, even if its own
        // callback drops the last other owner. Once it is gone, events pass on to the widget
        // untouched.
        auto destination = destination_.lock();
        if (!destination) return false;
        switch (event->type()) {
            case QEvent::DragEnter: {
                auto* enter = static_cast<QDragEnterEvent*>(event);
                DraggingInfo info = infoFrom(enter->mimeData(), types_);
                info.allowedOperations = operationsOf(enter->possibleActions());
                // Any answer but None accepts the drag, and Qt is told Copy whichever operation
                // was named.
                if (destination->draggingEntered(info) != DragOperation::None) {
                    enter->setDropAction(Qt::CopyAction);
                    enter->accept();
                } else {
                    enter->ignore();
                }
                // True keeps the event from the widget's own handlers, for a refused drag as well.
                return true;
            }
            // Moves are accepted without asking the destination, so its answer on entering holds
            // until the drag leaves or drops.
            case QEvent::DragMove: {
                auto* move = static_cast<QDragMoveEvent*>(event);
                move->setDropAction(Qt::CopyAction);
                move->accept();
                return true;
            }
            case QEvent::DragLeave:
                destination->draggingExited();
                return true;
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const bool taken = destination->performDragOperation(infoFrom(drop->mimeData(), types_));
                if (taken) {
                    drop->setDropAction(Qt::CopyAction);
                    drop->accept();
                } else {
                    drop->ignore();
                }
                // The destination hears the end after the drop has been handled, whether it took
                // the data or not. A drag that leaves gets draggingExited instead.
                destination->draggingEnded();
                return true;
            }
            default: return false;
        }
    }

private:
    std::vector<std::string> types_;
    std::weak_ptr<DragDestination> destination_;
};

}  // namespace

void registerForDraggedTypes(View& view, std::vector<std::string> types, std::weak_ptr<DragDestination> destination) {
    QWidget* widget = view.backend().widget;
    widget->setAcceptDrops(true);
    // Qt runs the newest filter first, so after a second registration on the same view the newer
    // one takes the drag events while its destination lives.
    widget->installEventFilter(new DropFilter(widget, std::move(types), std::move(destination)));
}

std::vector<std::string> dragFormats(const DragContents& contents) {
    std::vector<std::string> formats;
    for (const QString& format : mimeOf(contents)->formats()) formats.push_back(format.toStdString());
    return formats;
}

DragOperation beginDrag(View& source, const DragContents& contents, const ImagePtr& image, Point hotSpot) {
    QWidget* widget = source.backend().widget;
    auto* drag = new QDrag(widget);
    // QDrag takes ownership of the data, hence the release.
    drag->setMimeData(mimeOf(contents).release());
    if (image && image->isValid()) {
        QPixmap pixmap = QPixmap::fromImage(image->impl().image);
        // An image 64 pixels wide with a scale of 2 is drawn 32 points wide.
        pixmap.setDevicePixelRatio(image->scale());  // shown at the image's size in points
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(int(hotSpot.x), int(hotSpot.y)));
    }
    // exec returns only when the drag has ended, running events meanwhile, so other code can run
    // before this call comes back. Copy and link are offered, with copy preferred.
    switch (drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction)) {
        case Qt::CopyAction: return DragOperation::Copy;
        case Qt::LinkAction: return DragOperation::Link;
        case Qt::MoveAction: return DragOperation::Move;
        default: return DragOperation::None;
    }
}

namespace synth {

bool dragFiles(Window& window, Point inWindow, const std::vector<std::string>& paths, bool drop) {
    DragContents contents;
    contents.filenames = paths;
    return dragContents(window, inWindow, contents, drop);
}

bool dragContents(Window& window, Point inWindow, const DragContents& contents, bool drop) {
    const std::unique_ptr<QMimeData> mime = mimeOf(contents);
    // The events are delivered synchronously, so the data can stay owned here and is freed on
    // return. A receiver must copy what it wants to keep.
    return sendDrag(window, inWindow, mime.get(), drop);
}

}  // namespace synth

}  // namespace plat
