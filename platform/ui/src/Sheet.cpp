#include "platform/ui/Sheet.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <map>

#include "Backend.h"
#include "Widgets.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

// A sheet blocks its parent's input, so the parent has no use for the
// keyboard while one is attached: whenever the window manager hands the
// parent the focus (a window that closed gave it back, or the manager did not
// focus the sheet when it showed), the sheet takes it, as a user's Return or
// Escape meant for the sheet would otherwise be lost on the parent.
class KeyboardToSheet : public QObject {
public:
    KeyboardToSheet(QWidget* parent, QWidget* sheet) : QObject(parent), sheet_(sheet) { parent->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && sheet_ && sheet_->isVisible()) {
            QPointer<QWidget> sheet = sheet_;
            // After the activation is done: activating from inside it is undone by it.
            QMetaObject::invokeMethod(this, [sheet] {
                if (sheet && sheet->isVisible() && !sheet->isActiveWindow()) sheet->activateWindow();
            }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> sheet_;
};

struct Attachment {
    Window* parent = nullptr;
    Sheet::DidEnd didEnd;
    QMetaObject::Connection parentGone;
    QMetaObject::Connection sheetGone;
    QPointer<KeyboardToSheet> keyboardToSheet;
};

void stopHandingTheKeyboard(Attachment& attachment) {
    if (attachment.keyboardToSheet) delete attachment.keyboardToSheet.data();
}

std::map<const Window*, Attachment>& attachments() {
    static std::map<const Window*, Attachment> bySheet;
    return bySheet;
}

}  // namespace

bool Sheet::begin(Window& parent, Window& sheet, DidEnd didEnd) {
    // A sheet may carry a sheet of its own (an alert over a sheet); it ends first.
    if (&parent == &sheet || attachedSheet(parent) || parentOf(sheet)) return false;
    QWidget* sheetWidget = sheet.backend().widget;
    QWidget* parentWidget = parent.backend().widget;
    if (sheetWidget->isVisible()) sheetWidget->hide();
    sheetWidget->setWindowModality(Qt::WindowModal);
    sheetWidget->winId();
    parentWidget->winId();
    if (QWindow* handle = sheetWidget->windowHandle()) handle->setTransientParent(parentWidget->windowHandle());

    Rect parentRect = parent.contentRect();
    Rect sheetRect = sheet.contentRect();
    Point wanted{parentRect.minX() + (parentRect.width() - sheetRect.width()) / 2, parentRect.maxY() - sheetRect.height()};
    sheet.setFrameOrigin(wanted);
    // The origin moves the window with its frame; correct by what the
    // content actually landed at.
    Rect landed = sheet.contentRect();
    if (landed.origin != wanted)
        sheet.setFrameOrigin({2 * wanted.x - landed.minX(), 2 * wanted.y - landed.minY()});

    Window* sheetPtr = &sheet;
    Attachment attachment;
    attachment.parent = &parent;
    attachment.didEnd = std::move(didEnd);
    attachment.parentGone = QObject::connect(parentWidget, &QObject::destroyed, [sheetPtr] {
        if (QWindow* handle = sheetPtr->backend().widget->windowHandle()) handle->setTransientParent(nullptr);
        end(*sheetPtr, ModalSession::kModalAbort);
    });
    attachment.sheetGone = QObject::connect(sheetWidget, &QObject::destroyed, [sheetPtr] {
        auto found = attachments().find(sheetPtr);
        if (found == attachments().end()) return;
        QObject::disconnect(found->second.parentGone);
        stopHandingTheKeyboard(found->second);
        attachments().erase(found);
    });
    attachment.keyboardToSheet = new KeyboardToSheet(parentWidget, sheetWidget);
    attachments()[&sheet] = std::move(attachment);
    sheet.makeKeyAndOrderFront();
    return true;
}

void Sheet::end(Window& sheet, long returnCode) {
    if (attachments().find(&sheet) == attachments().end()) return;
    if (Window* carried = attachedSheet(sheet)) end(*carried, ModalSession::kModalAbort);
    auto it = attachments().find(&sheet);
    if (it == attachments().end()) return;
    Attachment attachment = std::move(it->second);
    attachments().erase(it);
    QObject::disconnect(attachment.parentGone);
    QObject::disconnect(attachment.sheetGone);
    stopHandingTheKeyboard(attachment);
    // The end handler may let the sheet's window go.
    QPointer<QWidget> widget = sheet.backend().widget;
    if (attachment.didEnd) attachment.didEnd(returnCode);
    if (widget && !widget->isVisible()) {
        widget->setWindowModality(Qt::NonModal);
        if (QWindow* handle = widget->windowHandle()) handle->setTransientParent(nullptr);
    }
}

Window* Sheet::attachedSheet(const Window& parent) {
    for (auto& [sheet, attachment] : attachments())
        if (attachment.parent == &parent) return const_cast<Window*>(sheet);
    return nullptr;
}

Window* Sheet::parentOf(const Window& sheet) {
    auto it = attachments().find(&sheet);
    return it == attachments().end() ? nullptr : it->second.parent;
}

}  // namespace plat
