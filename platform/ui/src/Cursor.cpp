/*
 * Remembers the cursor last set for the whole program and maps cursor kinds to Qt shapes.
 */
#include "platform/ui/Cursor.h"

#include <QApplication>
#include <QWidget>

#include "Backend.h"

namespace plat {

namespace {
Cursor gCurrent;
}

void Cursor::set() const {
    gCurrent = *this;
    // Without an active window the cursor is only remembered; it is not applied when one becomes
    // active later.
    if (QWidget* window = QApplication::activeWindow()) window->setCursor(qt::toShape(kind_));
}

Cursor Cursor::current() { return gCurrent; }

namespace qt {
Qt::CursorShape toShape(Cursor::Kind kind) {
    // With no default case, a compiler can warn about a kind left out. The last return covers
    // values outside the list.
    switch (kind) {
        case Cursor::Kind::Arrow: return Qt::ArrowCursor;
        case Cursor::Kind::PointingHand: return Qt::PointingHandCursor;
        case Cursor::Kind::IBeam: return Qt::IBeamCursor;
        case Cursor::Kind::ResizeLeftRight: return Qt::SizeHorCursor;
        case Cursor::Kind::ResizeUpDown: return Qt::SizeVerCursor;
        case Cursor::Kind::OpenHand: return Qt::OpenHandCursor;
        case Cursor::Kind::ClosedHand: return Qt::ClosedHandCursor;
        case Cursor::Kind::Crosshair: return Qt::CrossCursor;
    }
    return Qt::ArrowCursor;
}
}  // namespace qt
}  // namespace plat
