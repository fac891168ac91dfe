/*
 * Builds schema objects with fixed filler values, so that a test passes just the fields it checks.
 * The builders nest: a photo goes into a media object, that into a message, and the message into
 * the PreviewObject a viewer item is made from. The queue and the store replace shared services
 * with ones a test owns, so downloads end when the test says so and files stay in a temporary
 * folder.
 */
#pragma once
// What the viewer tests share: messages of each media kind, a chat store
// over a private folder, a download queue that only counts what it is
// given, and the shared preview window (offscreen).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chat/store/Storage.h"
#include "foundation/FileUtils.h"
#include "platform/core/UserDefaults.h"
#include "schema/Schema.h"
#include "store/CardFolders.h"
#include "store/SecretStore.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/images/DownloadItem.h"

namespace viewertest {

using namespace lumoro;
namespace fs = std::filesystem;

inline constexpr int kMessageFiles = 13;

// Creates the parent folders first, since ofstream does not, and replaces old content. The stream
// is a temporary, so the bytes are flushed and the file closed when the statement ends.
inline void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string.
inline std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::shared_ptr<TL_message> messageWith(int32_t id, std::shared_ptr<SVMessageMedia> media, int32_t peer = 5) {
    return TL_message::create(id, peer, TL_peerUser::create(peer), false, false, 1700000000, "", std::move(media));
}

// The volume doubles as the photo's id. There is a single size, so its location is also that of
// the last size.
inline std::shared_ptr<TL_photo> photoOf(int64_t volume, int64_t secret, int32_t w = 1280, int32_t h = 960) {
    auto location = TL_fileLocation::create(1, volume, 7, secret);
    return TL_photo::create(volume, 2, 5, 1700000000, "", TL_geoPointEmpty::create(),
                            {TL_photoSize::create("x", location, w, h, 0)});
}

// The location follows from the id: record 1 gets volume 1 and secret 101, so different ids never
// share a file.
inline PreviewObject photoRecord(int32_t id, int32_t peer = 5) {
    return PreviewObject::initWithMsdId(id, messageWith(id, TL_messageMediaPhoto::create(photoOf(id, id + 100)), peer),
                                        peer);
}

inline std::shared_ptr<TL_document> documentOf(const std::string& name, const std::string& mime) {
    return TL_document::create(3, 4, 5, 1700000000, name, mime, 10, TL_photoSizeEmpty::create("s"), 1);
}

// A download queue that keeps what it is given.
class CountingQueue : public DownloadQueue {
public:
    void add(const DownloadItemPtr& item) override { added.push_back(item); }
    // Removal leaves the list alone, so added counts every request made.
    void remove(const DownloadItemPtr&) override {}
    std::vector<DownloadItemPtr> added;
};

// A chat store over its own folder.
struct PrivateStore {
    // The member order matters: defaults is built from dir, and destruction runs backwards, so the
    // store goes before the defaults it points to and the folder goes last.
    testsupport::TempDir dir;
    plat::UserDefaults defaults{dir / "defaults.json"};
    std::unique_ptr<Storage> store;
    PrivateStore() {
        StorageSettings settings;
        settings.databaseFolder = dir / "database";
        settings.accountId = [] { return std::string("1001"); };
        settings.defaults = &defaults;
        auto secrets = SecretStore::openFile(dir / "secrets.dat", dir / "secrets.key");
        // The lambda keeps its own copy of the handle, because the local one ends with the
        // constructor.
        settings.secrets = [secrets] { return secrets; };
        store = std::make_unique<Storage>(settings);
    }
};

}  // namespace viewertest
