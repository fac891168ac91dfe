#pragma once
// Downloads of pictures, as the image code uses them: an item made for a
// file location, listeners with a completion handler, and the queue that
// does the work. Whatever fetches the files implements DownloadQueue and
// is installed with DownloadQueue::setShared.
//
// Completion handlers run on the main queue, once, after which the item
// clears the listener. A cancelled item calls no handler. Progress handlers
// run on the main queue whenever the queue reports progress.
//
// Kinds: photos (by file location) and the audio, video and document of a
// chat message (by the media's id, to the local path the caller names).

#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "uikit/images/SVFileLocation.h"

namespace lumoro {

class DownloadItem;
using DownloadItemPtr = std::shared_ptr<DownloadItem>;

// A listener names its item without keeping it: the item keeps its
// listeners until it has delivered, and a strong link back would keep both
// for ever when the download never ends (a view gone mid-download).
class DownloadEventListener {
public:
    using Handler = std::function<void(const DownloadItemPtr& item)>;

    explicit DownloadEventListener(const DownloadItemPtr& item) : item_(item) {}
    static std::shared_ptr<DownloadEventListener> initWithItem(DownloadItemPtr item) {
        return std::make_shared<DownloadEventListener>(std::move(item));
    }

    void setCompleteHandler(Handler handler);
    void setErrorHandler(Handler handler);
    void setProgressHandler(Handler handler);
    Handler completeHandler() const;
    Handler errorHandler() const;
    Handler progressHandler() const;
    DownloadItemPtr item() const;
    // Drops the item and all three handlers.
    void clear();

private:
    mutable std::mutex mutex_;
    std::weak_ptr<DownloadItem> item_;
    Handler complete_;
    Handler error_;
    Handler progress_;
};
using DownloadEventListenerPtr = std::shared_ptr<DownloadEventListener>;

class DownloadQueue {
public:
    virtual ~DownloadQueue() = default;
    // Fetches the item and then calls item->finish(...) from any thread.
    virtual void add(const DownloadItemPtr& item) = 0;
    virtual void remove(const DownloadItemPtr& item) = 0;

    static std::shared_ptr<DownloadQueue> shared();
    static void setShared(std::shared_ptr<DownloadQueue> queue);
};

class DownloadItem : public std::enable_shared_from_this<DownloadItem> {
public:
    virtual ~DownloadItem() = default;
    // 0 new, 1 downloading (after start), 2 cancelled, 3 paused, 4 completed
    // (result and path set).
    enum State : int32_t { New = 0, Downloading = 1, Cancelled = 2, Paused = 3, Completed = 4 };
    enum class Kind { Photo, Audio, Video, Document };

    // What a message's media download needs to know.
    struct Media {
        int64_t id = 0;
        int64_t accessHash = 0;
        int32_t dcId = 0;
        int32_t size = 0;
        std::filesystem::path localPath;
        bool encrypted = false;  // a secret chat's file, with a key of its own
    };

    // A photo download for `location` (none for no location): local path the
    // location's path with the extension "tiff", file type 0.
    static DownloadItemPtr photoItem(const SVPictureLocationPtr& location, int32_t size);
    // A new download of a message's audio, video or document, in state 0,
    // with a new unique key and no listeners.
    static DownloadItemPtr mediaItem(Kind kind, Media media);

    void setReservedObject(std::any object);
    std::any reservedObject() const;
    // Adds the listener unless it is there already.
    void addEvent(const DownloadEventListenerPtr& listener);
    // Takes the listener out: it hears nothing more of this item.
    void removeEvent(const DownloadEventListenerPtr& listener);
    std::vector<DownloadEventListenerPtr> listeners() const;
    // Hands the item to the shared queue.
    void start();
    // Takes the item off the queue and drops its listeners unheard.
    void cancel();

    // The queue's report. `errorType` 0 is success: the completion handlers
    // run; otherwise the error handlers do. Runs the handlers on the main
    // queue; later reports of the same item are ignored.
    void finish(std::optional<std::string> result, int32_t errorType = 0);
    // The queue's progress report (0..1, clamped); the progress handlers run on the main queue.
    void setProgress(double progress);
    double progress() const;
    // Stops a running download where it stands (state 3) / carries it on (state 1).
    void pause();
    void resume();

    std::optional<std::string> result() const;
    int32_t errorType() const;
    State downloadState() const;
    std::filesystem::path localPath() const;
    int32_t size() const { return size_; }
    int32_t dcId() const { return dcId_; }
    int64_t identifier() const { return identifier_; }
    bool isEncrypted() const { return encrypted_; }
    int32_t fileType() const { return 0; }
    Kind kind() const { return kind_; }
    int64_t accessHash() const { return accessHash_; }
    const std::string& uniqueKey() const { return uniqueKey_; }
    const SVPictureLocationPtr& location() const { return location_; }

protected:
    // Fills a message media download's fields.
    void setMedia(Kind kind, Media media);
    void setLocalPath(std::filesystem::path path);
    // Runs once, on the queue's thread, when a successful download ends and
    // before the item shows state 4: a kind that must put its file in place
    // does it here, so that its listeners find the file where it belongs.
    virtual void willComplete() {}

private:
    void deliver();

    mutable std::mutex mutex_;
    SVPictureLocationPtr location_;
    std::filesystem::path localPath_;
    int32_t size_ = 0;
    int32_t dcId_ = 0;
    int64_t identifier_ = 0;
    bool encrypted_ = false;
    std::string uniqueKey_;
    State state_ = New;
    Kind kind_ = Kind::Photo;
    int64_t accessHash_ = 0;
    double progress_ = 0;
    std::any reserved_;
    std::vector<DownloadEventListenerPtr> listeners_;
    std::optional<std::string> result_;
    int32_t errorType_ = 0;
    bool finished_ = false;
};

}  // namespace lumoro
