#pragma once
// The web image search inside the picture picker: a search field above a
// grid. Every change of the text sends one HTTPS GET to the image-search
// service (its address the setting "imageSearch.address", its account key in
// the secret store; without a key nothing is sent) and the grid shows the
// results of the search that completed last, one `OVSearchImage` each.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/TextField.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/views/OVView.h"

namespace lumoro {

inline constexpr const char* kImageSearchAddressKey = "imageSearch.address";
// The secret store's service name of the account key (account "default").
inline constexpr const char* kImageSearchKeySecret = "Lumoro Phone image search key";

struct OVSearchImage {
    std::string mediaUrl, displayUrl, sourceUrl, title, n_id, thumbUrl;
    uint64_t fileSize = 0, thumbFileSize = 0;
    plat::Size size, thumbSize;
};

class OVImagesSearchController : public OVViewController {
public:
    static constexpr int kTop = 50;

    struct Settings {
        std::function<std::string()> address;                // none: the registered setting
        std::function<std::optional<std::string>()> key;      // none: the secret store's
    };
    using Completion = std::function<void(bool ok, const std::optional<std::vector<OVSearchImage>>& images)>;

    explicit OVImagesSearchController(plat::Rect frame, Settings settings = {});
    ~OVImagesSearchController() override;

    void loadView() override;
    // Gives the search field the keyboard focus.
    void focusSearchField();
    // A change of the search field's text: one search for it.
    void controlTextDidChange(const std::string& text);
    // Sets the field's text as typing would and searches for it.
    void setSearchText(const std::string& text);
    void loadImagesByQuery(const std::string& text, Completion completion);

    // The request's address for a text: the quoted literal with its quotes doubled, percent-encoded.
    static std::string searchURL(const std::string& base, const std::string& text);
    // The results of a reply body ("d" -> "results"), those without "Thumbnail" left out.
    static std::vector<OVSearchImage> imagesOfReply(const std::string& body);
    static std::string stringByEncodingInBase64(const std::string& bytes);
    // Registers the default address (once).
    static void registerDefaults();

    const std::vector<OVSearchImage>& items() const { return items_; }
    const std::shared_ptr<plat::TextField>& searchTextField() const { return searchTextField_; }
    const std::shared_ptr<OVView>& gridView() const { return gridView_; }
    // Searches whose answer has arrived (tests wait for them).
    int answered() const { return answered_; }

private:
    void reloadGrid();

    Settings settings_;
    std::vector<OVSearchImage> items_;
    std::shared_ptr<plat::TextField> searchTextField_;
    std::shared_ptr<OVView> gridView_;
    int answered_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lumoro
