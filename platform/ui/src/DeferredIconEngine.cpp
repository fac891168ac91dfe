/*
 * Puts off building an icon until Qt first needs it. Nearly every engine call goes through icon(),
 * which runs the recipe once and keeps the result; key and clone do not.
 */
#include "DeferredIconEngine.h"

#include <QPainter>

namespace plat::qt {

DeferredIconEngine::DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

QIcon& DeferredIconEngine::icon() {
    if (!made_) {
        // Set before the recipe runs, so a recipe that throws or leads back here is not started
        // again; the icon is then still empty.
        made_ = true;
        icon_ = make_();
    }
    return icon_;
}

void DeferredIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize DeferredIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return icon().actualSize(size, mode, state);
}

QPixmap DeferredIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return icon().pixmap(size, 1.0, mode, state);
}

QPixmap DeferredIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) {
    return icon().pixmap(size, scale, mode, state);
}

void DeferredIconEngine::addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) {
    // Builds the icon first, so the picture joins the recipe's own instead of being overwritten
    // later.
    icon().addPixmap(pixmap, mode, state);
}

void DeferredIconEngine::addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) {
    icon().addFile(fileName, size, mode, state);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return icon().availableSizes(mode, state);
}

QString DeferredIconEngine::iconName() { return icon().name(); }

// Even this question runs the recipe, since the answer depends on its result.
bool DeferredIconEngine::isNull() { return icon().isNull(); }

QString DeferredIconEngine::key() const { return QStringLiteral("plat.deferred"); }

// A copy taken before the first use carries the recipe and runs it for itself; a later one shares
// the finished icon.
QIconEngine* DeferredIconEngine::clone() const { return new DeferredIconEngine(*this); }

// The QIcon takes ownership of the engine.
QIcon deferredIcon(std::function<QIcon()> make) { return QIcon(new DeferredIconEngine(std::move(make))); }

}  // namespace plat::qt
