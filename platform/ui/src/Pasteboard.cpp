#include "platform/ui/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <atomic>

#include "Backend.h"

namespace plat {
namespace {

std::atomic<int> gChangeCount{0};

QClipboard* clipboard() {
    if (!qt::ensureApplication()) return nullptr;
    static QMetaObject::Connection watch = QObject::connect(
        QGuiApplication::clipboard(), &QClipboard::dataChanged, [] { ++gChangeCount; });
    (void)watch;
    return QGuiApplication::clipboard();
}

// Replaces the contents; the clipboard's own change signal does the counting.
void replaceContents(QMimeData* data) {
    QClipboard* board = clipboard();
    if (!board) {
        delete data;
        return;
    }
    int before = gChangeCount.load();
    board->setMimeData(data);
    // Some platforms do not signal a change made by this process itself.
    if (gChangeCount.load() == before) ++gChangeCount;
}

}  // namespace

Pasteboard::Pasteboard() = default;

Pasteboard& Pasteboard::general() {
    static Pasteboard board;
    return board;
}

void Pasteboard::clearContents() { replaceContents(new QMimeData); }

void Pasteboard::setString(const std::string& utf8) {
    auto* data = new QMimeData;
    data->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    replaceContents(data);
}

void Pasteboard::setImage(ImagePtr image) {
    auto* data = new QMimeData;
    if (image && image->isValid()) data->setImageData(image->impl().image);
    replaceContents(data);
}

void Pasteboard::setFilePaths(const std::vector<std::string>& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data->setUrls(urls);
    replaceContents(data);
}

void Pasteboard::setContents(const std::optional<std::string>& text, const std::vector<std::string>& paths,
                             ImagePtr image) {
    auto* data = new QMimeData;
    if (text) data->setText(QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())));
    if (!paths.empty()) {
        QList<QUrl> urls;
        for (const auto& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        data->setUrls(urls);
    }
    if (image && image->isValid()) data->setImageData(image->impl().image);
    replaceContents(data);
}

std::vector<PasteboardItem> Pasteboard::items() const {
    std::vector<PasteboardItem> items;
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!data) return items;
    // A list of files also offers its URLs as text: that is no text item.
    if (data->hasText() && !data->hasUrls()) items.push_back({data->text().toStdString(), std::nullopt, false});
    else if (data->hasText() && data->hasUrls()) {
        QStringList urlLines;
        for (const QUrl& url : data->urls()) urlLines << url.toString();
        const QString text = data->text().trimmed();
        if (text != urlLines.join('\n') && text != urlLines.join(QStringLiteral("\r\n")))
            items.push_back({data->text().toStdString(), std::nullopt, false});
    }
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) items.push_back({std::nullopt, url.toLocalFile().toStdString(), false});
    if (data->hasImage()) items.push_back({std::nullopt, std::nullopt, true});
    return items;
}

std::optional<std::string> Pasteboard::string() const {
    QClipboard* board = clipboard();
    if (!board) return std::nullopt;
    const QMimeData* data = board->mimeData();
    if (!data || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
}

ImagePtr Pasteboard::image() const {
    QClipboard* board = clipboard();
    if (!board) return nullptr;
    const QMimeData* data = board->mimeData();
    if (!data || !data->hasImage()) return nullptr;
    QImage pixels = qvariant_cast<QImage>(data->imageData());
    if (pixels.isNull()) return nullptr;
    auto image = std::make_shared<Image>();
    image->impl().image = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image->impl().scale = 1;
    return image;
}

std::vector<std::string> Pasteboard::filePaths() const {
    std::vector<std::string> paths;
    QClipboard* board = clipboard();
    if (!board) return paths;
    const QMimeData* data = board->mimeData();
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

int Pasteboard::changeCount() const {
    clipboard();
    return gChangeCount.load();
}

}  // namespace plat
