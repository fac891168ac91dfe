#pragma once
// The documents browser: the documents the service keeps for the signed-in
// user (the organisation's, the user's own, then each group's), one row of
// 60 points each with its icon, name, size and update time. Choosing a row
// downloads the document into the user's Downloads folder under the bare
// name of its address and opens it with the desktop's default application.
// The list is asked for once, when the view loads; a list that came back
// empty shows the "no results" picture on its white ground. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/filestore/FileBody.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "uikit/screens/OVViewController.h"

namespace plat {
class Window;
}

namespace lumoro {

class lumRestfulAPI;
struct DocumentsWindow;

class documentController : public OVViewController, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 60;

    struct Links {
        lumRestfulAPI* api = nullptr;                          // none: the shared REST client
        std::function<std::optional<std::string>()> callId;    // the signed-in account's call id
        std::function<std::filesystem::path()> downloads;      // none: the user's Downloads folder
        // The file opener (none: the desktop's, plat::workspace::openFile).
        std::function<bool(const std::string& path)> open;
    };

    documentController(plat::Rect frame, Links links);
    ~documentController() override;

    void loadView() override;
    void viewDidLoad();
    void GetAllServerDocuments();
    // The icon image's name by the name's ending, compared with case.
    static std::string getFileIcon(const std::string& fileName);
    // The local name of a download address: its last "/" piece, when that is
    // a bare file name (no "..", ".", NUL or nothing); else none.
    static std::optional<std::string> downloadName(const std::string& webLinkUrl);
    // Downloads the row's document and opens it; `done` (tests) with the path or none.
    void openDocument(size_t row, std::function<void(std::optional<std::filesystem::path>)> done = {});

    const std::vector<FileBody>& documentArray() const { return documentArray_; }
    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<plat::ImageView>& emptyImageView() const { return emptyImageView_; }
    // Replies answered so far (tests wait for the first).
    int replyCount() const { return replyCount_; }

    // A window of its own holding a new browser, titled "Document".
    static std::shared_ptr<DocumentsWindow> presentInWindow(Links links);

    // plat::TableDataSource
    size_t numberOfRows(plat::TableView&) override { return documentArray_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;
    void selectionDidChange(plat::TableView& table) override;

private:
    void takeReply(const plat::Value& reply);

    Links links_;
    std::shared_ptr<plat::ScrollView> scrollView_;
    std::shared_ptr<plat::TableView> tableView_;
    // The picture an empty list shows.
    std::shared_ptr<plat::ImageView> emptyImageView_;
    std::vector<FileBody> documentArray_;
    bool listMade_ = false;
    int replyCount_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A shown browser with its window; both live as long as this does.
struct DocumentsWindow {
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<documentController> browser;
};

}  // namespace lumoro
