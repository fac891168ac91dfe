/*
 * Lists a call's documents from the server and downloads and opens the one chosen. Loading the
 * view sends the list request; a good reply replaces `documentArray_`, from which the table's rows
 * are built. Choosing a row downloads it under a temporary name, renames it to its final name and
 * hands it to an application. List replies check `alive_` before touching the controller, while a
 * running download holds copies of what it needs and does not depend on the controller.
 */
#include "media/browse/documentController.h"

#include <random>
#include <system_error>

#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "foundation/images/NamedImages.h"
#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/Workspace.h"
#include "service/HttpClient.h"
#include "service/ServiceSettings.h"
#include "service/UrlEncoding.h"
#include "service/lumRestfulAPI.h"
#include "store/CardFolders.h"
#include "uikit/views/OVView.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

namespace fs = std::filesystem;

namespace {

constexpr double kDownloadTimeoutSeconds = 60;

struct IconRule {
    const char* ending;
    const char* icon;
};
// The order of the rules does not matter, because each ending includes its dot and must match the
// very end: "plan.docx" does not end in ".doc". The comparison is case-sensitive.
constexpr IconRule kIconRules[] = {
    {".txt", "icon_file_type_txt"},   {".doc", "icon_file_type_doc"},   {".docx", "icon_file_type_doc"},
    {".pdf", "icon_file_type_pdf"},   {".ppt", "icon_file_type_ppt"},   {".pptx", "icon_file_type_ppt"},
    {".xls", "icon_file_type_xls"},   {".xlsx", "icon_file_type_xls"},  {".jpg", "icon_file_type_image"},
    {".jpeg", "icon_file_type_image"}, {".mp3", "icon_file_type_voice"}, {".mp4", "icon_file_type_video"},
    {".zip", "icon_file_type_zip"},
};

bool endsWith(const std::string& text, const std::string& ending) {
    // The length test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::shared_ptr<plat::TextField> rowLabel(plat::Rect frame) {
    auto label = std::make_shared<plat::TextField>(frame);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setEditable(false);
    return label;
}

// A row: its labels show text only, a click anywhere on it reaches the table.
class DocumentRowView : public OVView {
public:
    using OVView::OVView;
    // A hit on a label or the icon is reported as the row itself; a point the base class rejects
    // stays null.
    plat::View* hitTest(plat::Point p) override { return OVView::hitTest(p) ? this : nullptr; }
};

// A name in the same folder that no other download is using.
fs::path partialPathFor(const fs::path& target) {
    std::random_device random;
    // Sharing the target's folder lets the later rename stay within one file system. For "a.pdf"
    // the name looks like ".a.pdf.part-123", and its leading dot keeps it out of ordinary
    // listings.
    return target.parent_path() / ("." + target.filename().string() + ".part-" + std::to_string(random()));
}

}  // namespace

documentController::documentController(plat::Rect frame, Links links) : OVViewController(frame), links_(std::move(links)) {}

documentController::~documentController() {
    // The table holds a plain pointer to this controller and may outlive it through other owners,
    // so the pointer is cleared here. The table is null if the view was never loaded.
    if (tableView_) tableView_->setDataSource(nullptr);
}

std::string documentController::getFileIcon(const std::string& fileName) {
    for (const IconRule& rule : kIconRules)
        if (endsWith(fileName, rule.ending)) return rule.icon;
    return "icon_file_type_other";
}

std::optional<std::string> documentController::downloadName(const std::string& webLinkUrl) {
    const size_t slash = webLinkUrl.rfind('/');
    const std::string last = slash == std::string::npos ? webLinkUrl : webLinkUrl.substr(slash + 1);
    // Decoding follows the split, so "files/My%20Plan.pdf" gives "My Plan.pdf", while an encoded
    // slash becomes part of the name instead of a separator. The name must then come back
    // unchanged from bareFileName. A zero byte is refused because it would cut the path short in
    // system calls.
    const std::string name = url::decode(last);
    if (name.empty() || name.find('\0') != std::string::npos || card_folders::bareFileName(name) != name)
        return std::nullopt;
    return name;
}

void documentController::loadView() {
    OVViewController::loadView();
    // The list's white ground fills the window, rows or none; an empty list
    // has the "no results" picture in its middle, as the search's has.
    view()->setBackgroundColor(plat::Color::white(1));
    const plat::Rect bounds = view()->bounds();
    const plat::ImagePtr picture = image_noResults();
    emptyImageView_ = std::make_shared<plat::ImageView>(plat::Rect{{0, 0}, picture ? picture->size() : plat::Size{}});
    emptyImageView_->setImage(picture);
    using namespace plat::Autoresizing;
    emptyImageView_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    setCenterByView(*emptyImageView_, view().get());
    // Hidden until a reply shows that the list is really empty, so the picture does not appear
    // while the first request is running.
    emptyImageView_->setHidden(true);
    scrollView_ = std::make_shared<plat::ScrollView>(bounds);
    scrollView_->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    tableView_ = std::make_shared<plat::TableView>(plat::Rect{0, 0, bounds.width(), bounds.height()});
    tableView_->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    scrollView_->setDocumentView(tableView_);
    view()->addSubview(scrollView_);
    // Added after the scroll view so that it lies above the table's ground.
    view()->addSubview(emptyImageView_);
    // Comes last, since viewDidLoad uses the table made above.
    viewDidLoad();
}

void documentController::viewDidLoad() {
    tableView_->setDataSource(this);
    GetAllServerDocuments();
}

void documentController::GetAllServerDocuments() {
    lumRestfulAPI& api = links_.api ? *links_.api : lumRestfulAPI::shareRestfulAPI();
    const std::string callId = links_.callId ? links_.callId().value_or("") : "";
    std::weak_ptr<int> alive = alive_;
    api.getAllDocuments(callId, [this, alive](const plat::Value& reply, const std::optional<RestError>& error) {
        // The reply may arrive after the controller is destroyed, so this test stands before any
        // use of a member.
        if (alive.expired()) return;
        // Counts failed replies as well as good ones.
        ++replyCount_;
        LUM_LOG_INFO("result = %s", plat::writeJson(reply).c_str());
        if (error) return;  // the table keeps what it shows
        takeReply(reply);
    });
}

void documentController::takeReply(const plat::Value& reply) {
    // The type checks run from the outside in, so a reply of another shape counts as not ok before
    // its fields are read.
    const bool ok = reply.is_object() && reply.contains("response") && reply["response"].is_object() &&
                    reply["response"].value("status", plat::Value()) == "ok";
    if (ok) {
        lumRestfulAPI& api = links_.api ? *links_.api : lumRestfulAPI::shareRestfulAPI();
        documentArray_ = FileBody::fromDocumentsReply(reply, api.mDownloadUrlRoot());
        for (FileBody& body : documentArray_) body.mFileIcon = getFileIcon(body.mFileName);
        // Stays set once a good reply has come. A later reply that is not ok leaves both this flag
        // and the earlier rows as they were.
        listMade_ = true;
    }
    tableView_->reloadData();
    // The picture shows only when a list was received and has no rows; before the first good reply
    // an empty table stays plain.
    emptyImageView_->setHidden(!listMade_ || !documentArray_.empty());
    if (listMade_ && documentArray_.empty()) LUM_LOG_INFO("the documents list is empty");
}

plat::ViewPtr documentController::viewForRow(plat::TableView& table, size_t row) {
    auto container = std::make_shared<DocumentRowView>(plat::Rect{0, 0, 400, kRowHeight});
    // A row beyond the list gets an empty container instead of an out-of-range read.
    if (row >= documentArray_.size()) return container;
    const FileBody& body = documentArray_[row];
    // The row counts up from its bottom: the name above the size and time.
    auto name = rowLabel({60, 30, 250, 20});
    auto size = rowLabel({60, 5, 100, 20});
    auto time = rowLabel({300, 5, 250, 20});
    auto icon = std::make_shared<plat::ImageView>(plat::Rect{10, 10, 40, 40});
    // A separator along the row's bottom edge, 10 points in from each side; the lower bound keeps
    // its width from going negative in a table narrower than 20.
    auto line = OVView::make(plat::Rect{10, 0, std::max(0.0, table.bounds().width() - 20), 1});
    line->setBackgroundColor(plat::Color::rgb255(200, 200, 200));
    name->setStringValue(body.mFileName);
    time->setStringValue(body.mUpdateTime);
    size->setStringValue(body.sizeText());
    icon->setImage(imageNamed(body.mFileIcon));
    for (const plat::ViewPtr& part : std::initializer_list<plat::ViewPtr>{name, size, time, icon, line})
        container->addSubview(part);
    container->setIdentifier("name");
    return container;
}

void documentController::selectionDidChange(plat::TableView& table) {
    const long row = table.selectedRow();
    // No selection reads as a negative row. Clearing the selection below leaves that state, so a
    // notification for it ends here.
    if (row < 0) return;
    openDocument(static_cast<size_t>(row));
    // Choosing the same row again downloads it again.
    table.deselectAll();
}

// `done` is optional and receives the final path, or nothing when the row, the name, the download
// or the rename fails.
void documentController::openDocument(size_t row, std::function<void(std::optional<fs::path>)> done) {
    auto finish = [done](std::optional<fs::path> path) {
        if (done) done(std::move(path));
    };
    if (row >= documentArray_.size()) return finish(std::nullopt);
    const FileBody body = documentArray_[row];
    const auto name = downloadName(body.mWebLinkUrl);
    if (!name) {
        LUM_LOG_WARN("download error: the document's name is not a bare file name");
        return finish(std::nullopt);
    }
    const fs::path folder = links_.downloads ? links_.downloads() : plat::folders::downloads();
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path target = folder / *name;
    const fs::path partial = partialPathFor(target);
    HttpRequest request;
    request.url = body.mWebLinkUrl;
    request.caFile = settings::stringSetting(settings::kCaFile);
    request.timeoutSeconds = kDownloadTimeoutSeconds;
    // The body goes to the temporary file, so the final name never stands for a half-finished
    // download.
    request.downloadFile = partial;
    // Copied out of `links_` so the completion can run without the controller.
    auto open = links_.open;
    HttpClient::shared().start(std::move(request), [target, partial, open, finish](const HttpResponse& response,
                                                                                    const std::optional<RestError>& failure) {
        std::error_code ec;
        // An answer such as 404 can also have a body, so a status outside 200 to 299 counts as a
        // failure and the temporary file is removed.
        if (failure || response.status < 200 || response.status >= 300) {
            fs::remove(partial, ec);
            LUM_LOG_WARN("download error");
            return finish(std::nullopt);
        }
        // The document appears under its final name in one step, already complete.
        fs::rename(partial, target, ec);
        if (ec) {
            fs::remove(partial, ec);
            LUM_LOG_WARN("download error");
            return finish(std::nullopt);
        }
        LUM_LOG_INFO("document downloaded: %s", target.filename().string().c_str());
        const bool opened = open ? open(target.string()) : plat::workspace::openFile(target.string());
        if (!opened) LUM_LOG_WARN("no application opened the document");
        // Reports the path even if no application opened the file, since the result stands for the
        // download alone.
        finish(target);
    });
}

std::shared_ptr<DocumentsWindow> documentController::presentInWindow(Links links) {
    const plat::Rect frame{0, 0, 600, 420};
    // The returned object holds both the window and the controller that feeds its table, so the
    // caller keeps it for as long as the list is in use.
    auto shown = std::make_shared<DocumentsWindow>();
    shown->window = std::make_shared<plat::Window>(frame);
    shown->window->setTitle(LocalizedStringTable::lookup("Document"));
    shown->browser = OVViewController::make<documentController>(frame, std::move(links));
    shown->browser->view()->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    shown->window->setContentView(shown->browser->view());
    // Over the middle of the window it was opened from.
    if (plat::Window* from = plat::Window::keyWindow()) {
        // Read before the new window becomes key. A content area centred on (500, 400) puts the
        // 600x420 frame's origin at (200, 190).
        const plat::Rect over = from->contentRect();
        shown->window->setFrameOrigin({over.midX() - frame.width() / 2, over.midY() - frame.height() / 2});
    }
    shown->window->makeKeyAndOrderFront();
    return shown;
}

}  // namespace lumoro
