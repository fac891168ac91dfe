/*
 * Searches the web for pictures as the user types and shows the results as a grid of plain cells.
 * Each change of the field goes through controlTextDidChange to loadImagesByQuery, which sends one
 * authorized GET request; imagesOfReply turns the body into records, and reloadGrid lays them out.
 * A failed or empty answer leaves the earlier items_ and grid in place. Callbacks hold a weak copy
 * of alive_ and do nothing once the controller is gone.
 */
#include "media/pickers/OVImagesSearchController.h"

#include "foundation/DataEncoding.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "service/HttpClient.h"
#include "service/LogRedactor.h"
#include "service/ServiceSettings.h"
#include "service/UrlEncoding.h"
#include "store/SecretStore.h"

namespace lumoro {

namespace {

// Side of a grid square; the cell drawn in it is 92 wide, with 4 left free on each side.
constexpr double kCell = 100;
constexpr size_t kMostResults = 1000;  // a reply of more is cut there

// The field tells its controller of every change.
class SearchField : public plat::TextField {
public:
    using plat::TextField::TextField;
    std::function<void(const std::string&)> changed;
    void textDidChange() override {
        if (changed) changed(stringValue());
    }
};

// Accepts a number where text is expected, so an ID sent as 12 reads as "12". A missing key, null,
// a boolean or a nested value gives an empty string.
std::string textOf(const plat::Value& object, const char* key) {
    if (!object.contains(key)) return {};
    const plat::Value& value = object[key];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return plat::writeJson(value);
    return {};
}

// Accepts a number sent as text as well: "640" gives 640, while text that does not start with a
// number gives 0, like a missing key.
double numberOf(const plat::Value& object, const char* key) {
    if (!object.contains(key)) return 0;
    const plat::Value& value = object[key];
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return std::strtod(value.get_ref<const std::string&>().c_str(), nullptr);
    return 0;
}

uint64_t countOf(const plat::Value& object, const char* key) {
    const double n = numberOf(object, key);
    // The bounds keep the cast defined: a negative, NaN or huge value gives 0, and anything below
    // 1e18 fits in 64 bits. 2048.7 becomes 2048.
    return n > 0 && n < 1e18 ? static_cast<uint64_t>(n) : 0;
}

plat::Size sizeOf(const plat::Value& object) {
    // Whole and never negative: 640.7 becomes 640 and -5 becomes 0. With 0.0 as the first argument
    // std::max also turns NaN into 0.
    return {std::max(0.0, std::floor(numberOf(object, "Width"))), std::max(0.0, std::floor(numberOf(object, "Height")))};
}

}  // namespace

void OVImagesSearchController::registerDefaults() {
    // The static's initializer runs once per process, however many controllers are made.
    static const bool registered = [] {
        plat::UserDefaults::standard().registerDefaults({{kImageSearchAddressKey, "https://imagesearch.lumoro.invalid"}});
        return true;
    }();
    (void)registered;
}

OVImagesSearchController::OVImagesSearchController(plat::Rect frame, Settings settings)
    : OVViewController(frame), settings_(std::move(settings)) {
    registerDefaults();
}

OVImagesSearchController::~OVImagesSearchController() = default;

void OVImagesSearchController::loadView() {
    OVViewController::loadView();
    view()->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    const plat::Rect bounds = view()->bounds();
    // The field sits 10 below the top edge. The grid under it is 74 shorter than the view, so a
    // view 400 high leaves it 326, and a very low one leaves 0 instead of a negative height.
    auto field = std::make_shared<SearchField>(plat::Rect{10, bounds.height() - 24 - 10, bounds.width() - 20, 24});
    field->setPlaceholderAttributedString(plat::AttributedString(LocalizedStringTable::lookup("Search")));
    std::weak_ptr<int> alive = alive_;
    field->changed = [this, alive](const std::string& text) {
        // The field is shared and may outlive the controller; the expired token then stops the
        // call.
        if (!alive.expired()) controlTextDidChange(text);
    };
    field->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::MinYMargin);
    searchTextField_ = field;
    gridView_ = OVView::make(plat::Rect{0, 0, bounds.width() - 20, std::max(0.0, bounds.height() - 24 - 50)});
    gridView_->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    view()->addSubview(gridView_);
    view()->addSubview(searchTextField_);
}

void OVImagesSearchController::focusSearchField() {
    // Called for its side effect: it loads the view, without which searchTextField_ would still be
    // null.
    view();
    if (plat::Window* window = searchTextField_->window()) window->makeFirstResponder(searchTextField_.get());
}

void OVImagesSearchController::setSearchText(const std::string& text) {
    view();
    searchTextField_->setStringValue(text);
    // Starts the search directly, as a typed change would.
    controlTextDidChange(text);
}

void OVImagesSearchController::controlTextDidChange(const std::string& text) {
    std::weak_ptr<int> alive = alive_;
    loadImagesByQuery(text, [this, alive](bool ok, const std::optional<std::vector<OVSearchImage>>& images) {
        if (alive.expired()) return;
        // Counts failed and empty answers too, not just those that change the grid.
        ++answered_;
        if (!ok || !images) {
            LUM_LOG_WARN("%s [Line %d] error loaging", __func__, __LINE__);
            return;
        }
        if (images->empty()) {
            LUM_LOG_INFO("%s [Line %d] count is 0", __func__, __LINE__);
            return;
        }
        items_ = *images;
        reloadGrid();
    });
}

std::string OVImagesSearchController::searchURL(const std::string& base, const std::string& text) {
    std::string quoted;
    // The query is a literal in single quotes, in which a quote is written twice: it's becomes
    // 'it''s'. The outer quotes are added before encoding, so they are encoded along with the
    // text.
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return base + "/Bing/Search/v1/Image?Query=" + url::encodeComponent("'" + quoted + "'") + "&$skip=0&$top=" +
           std::to_string(kTop) + "&$format=json";
}

std::string OVImagesSearchController::stringByEncodingInBase64(const std::string& bytes) {
    return base64StringFromText(bytes);
}

// Expects an object "d" holding an array "results". A body of another shape gives an empty list,
// not an error, so the caller sees a search without hits.
std::vector<OVSearchImage> OVImagesSearchController::imagesOfReply(const std::string& body) {
    std::vector<OVSearchImage> images;
    const auto reply = plat::readJson(body);
    if (!reply || !reply->is_object() || !reply->contains("d") || !(*reply)["d"].is_object()) return images;
    const plat::Value& d = (*reply)["d"];
    if (!d.contains("results") || !d["results"].is_array()) return images;
    for (const plat::Value& result : d["results"]) {
        // Counts the records kept, so results skipped below do not use up the limit.
        if (images.size() == kMostResults) break;
        if (!result.is_object() || !result.contains("Thumbnail") || !result["Thumbnail"].is_object()) continue;
        const plat::Value& thumb = result["Thumbnail"];
        OVSearchImage image;
        image.mediaUrl = textOf(result, "MediaUrl");
        image.displayUrl = textOf(result, "DisplayUrl");
        image.sourceUrl = textOf(result, "SourceUrl");
        image.title = textOf(result, "Title");
        image.n_id = textOf(result, "ID");
        image.size = sizeOf(result);
        image.fileSize = countOf(result, "FileSize");
        image.thumbUrl = textOf(thumb, "MediaUrl");
        image.thumbSize = sizeOf(thumb);
        image.thumbFileSize = countOf(thumb, "FileSize");
        images.push_back(std::move(image));
    }
    return images;
}

void OVImagesSearchController::loadImagesByQuery(const std::string& text, Completion completion) {
    std::optional<std::string> key;
    // A key function in the settings takes the place of the secret store entirely: when it returns
    // nothing, the store is not asked.
    if (settings_.key) {
        key = settings_.key();
    } else if (auto secrets = SecretStore::openDefault()) {
        key = secrets->find(kImageSearchKeySecret, "default");
    }
    if (!key || key->empty()) {
        LUM_LOG_INFO("image search: no account key, nothing is searched");
        // Runs before this method returns, unlike the answers that come through the HTTP client.
        if (completion) completion(false, std::nullopt);
        return;
    }
    // Registered before the request is made, so that log redaction knows the key by the time it is
    // used. The encoded credentials are added separately below, since their text does not contain
    // the key itself.
    redact::addSecret(*key);
    const std::string base = settings_.address ? settings_.address()
                                               : plat::UserDefaults::standard().string(kImageSearchAddressKey);
    HttpRequest request;
    request.method = "GET";
    request.url = searchURL(base, text);
    // Basic authentication takes a name and a password; the key serves as both, so key abc is
    // encoded from abc:abc.
    const std::string credentials = stringByEncodingInBase64(*key + ":" + *key);
    redact::addSecret(credentials);
    request.headers.push_back({"Authorization", "Basic " + credentials});
    request.caFile = settings::stringSetting(settings::kCaFile);
    // Captures only the completion, not the controller, so the answer can arrive after the
    // controller is gone; the completion checks that for itself.
    HttpClient::shared().start(std::move(request), [completion](const HttpResponse& response,
                                                                const std::optional<RestError>& error) {
        if (!completion) return;  // the results are dropped
        if (error || response.status < 200 || response.status >= 300) return completion(false, std::nullopt);
        completion(true, imagesOfReply(response.body));
    });
}

void OVImagesSearchController::reloadGrid() {
    // Walks a copy, because removing a cell changes the grid's own list of subviews.
    for (const auto& cell : std::vector<plat::ViewPtr>(gridView_->subviews())) cell->removeFromSuperview();
    // At least one cell wide, so perRow is never 0 in the division and remainder below.
    const double width = std::max(kCell, gridView_->bounds().width());
    const size_t perRow = static_cast<size_t>(width / kCell);
    const double height = gridView_->bounds().height();
    for (size_t i = 0; i < items_.size(); ++i) {
        const double x = static_cast<double>(i % perRow) * kCell;
        // Rows fill from the top down. With a width of 350 there are 3 per row, so item 4 goes to
        // column 1 of row 1: x = 100, y = height - 200.
        const double y = height - static_cast<double>(i / perRow + 1) * kCell;
        // Cells partly below the bottom edge are still added. Once one lies wholly below it, all
        // later ones do too, so the loop can end.
        if (y + kCell < 0) break;  // the grid shows what fits
        auto cell = OVView::make(plat::Rect{x + 4, y + 4, kCell - 8, kCell - 8});
        cell->setBackgroundColor(plat::Color::rgb255(235, 235, 235));
        gridView_->addSubview(cell);
    }
}

}  // namespace lumoro
