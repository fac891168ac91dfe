#include "platform/ui/DragDestination.h"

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

DraggingInfo infoFrom(const QMimeData* mime, const std::vector<std::string>& accepted) {
    DraggingInfo info;
    auto takes = [&](const char* type) {
        for (const std::string& kind : accepted)
            if (kind == type) return true;
        return false;
    };
    if (!mime) return info;
    if (mime->hasUrls() && takes(kFilenamesPboardType)) {
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile()) info.filenames.push_back(url.toLocalFile().toStdString());
        if (!info.filenames.empty()) info.types.push_back(kFilenamesPboardType);
    }
    if (mime->hasImage() && takes(kTIFFPboardType)) info.types.push_back(kTIFFPboardType);
    if (mime->hasText() && takes(kStringPboardType)) info.types.push_back(kStringPboardType);
    return info;
}

class DropFilter : public QObject {
public:
    DropFilter(QObject* parent, std::vector<std::string> types, std::weak_ptr<DragDestination> destination)
        : QObject(parent), types_(std::move(types)), destination_(std::move(destination)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        auto destination = destination_.lock();
        if (!destination) return false;
        switch (event->type()) {
            case QEvent::DragEnter: {
                auto* enter = static_cast<QDragEnterEvent*>(event);
                const DraggingInfo info = infoFrom(enter->mimeData(), types_);
                if (destination->draggingEntered(info) != DragOperation::None) {
                    enter->setDropAction(Qt::CopyAction);
                    enter->accept();
                } else {
                    enter->ignore();
                }
                return true;
            }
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
    widget->installEventFilter(new DropFilter(widget, std::move(types), std::move(destination)));
}

namespace synth {

bool dragFiles(Window& window, Point inWindow, const std::vector<std::string>& paths, bool drop) {
    View* content = window.contentView();
    if (!content) return false;
    QWidget* root = content->backend().widget;
    const Point local = content->convertPointFromWindow(inWindow);
    const QPoint at(int(local.x), int(content->bounds().height() - local.y));
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    mime->setUrls(urls);
    // As the toolkit does: the deepest widget there that takes drops, else its nearest ancestor that does.
    QWidget* target = root->childAt(at);
    if (!target) target = root;
    for (; target; target = target->parentWidget()) {
        if (!target->acceptDrops()) continue;
        const QPoint point = target->mapFrom(root, at);
        QDragEnterEvent enter(point, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) continue;
        if (!drop) return false;
        QDropEvent dropped(QPointF(point), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }
    return false;
}

}  // namespace synth

}  // namespace plat
