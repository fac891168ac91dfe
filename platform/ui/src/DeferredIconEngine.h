#pragma once
// An icon made only when something first draws it or asks about its pictures:
// until then it holds the recipe, so a widget that is given an icon it may
// never show (a menu bar's overflow button) costs nothing for it.

#include <QIcon>
#include <QIconEngine>
#include <functional>

namespace plat::qt {

class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    QIcon& icon();

    std::function<QIcon()> make_;
    bool made_ = false;
    QIcon icon_;
};

// `make` wrapped so that it runs at the icon's first use.
QIcon deferredIcon(std::function<QIcon()> make);

}  // namespace plat::qt
