#pragma once
// Which received documents are on their way and which failed to arrive, by
// their file-store name, for the cells that show them: a document cell
// reads a download's state here and hears of every change on the default
// centre (kDocumentDownloadChanged, its object the file-store name as a
// std::string, posted on the main thread). A document that is not listed
// here is either in its file (ReceivedDocuments) or waits for the user's
// "Download".

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace lumoro {

inline constexpr const char* kDocumentDownloadChanged = "DOCUMENT_DOWNLOAD_CHANGED";

class DocumentDownloads {
public:
    struct State {
        bool downloading = false;
        // Why the last download failed (empty while none failed).
        std::string failure;
    };

    static DocumentDownloads& shared();

    // False when that document is on its way already (nothing changes).
    bool begin(const std::string& remoteName);
    // The download ended: arrived (no failure) or failed for `failure`.
    void end(const std::string& remoteName, const std::optional<std::string>& failure);
    State stateOf(const std::string& remoteName) const;

private:
    void changed(const std::string& remoteName) const;

    mutable std::mutex mutex_;
    std::map<std::string, State> states_;
};

}  // namespace lumoro
