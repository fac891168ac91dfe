#pragma once
// The cell of a shared location: a static map of the place, loaded from the
// item's map address through the service's HTTP client, with a pin in its
// middle. A click on the map or the pin opens the place in the web map
// service ("chat.webMapHost") labelled with the sender's name.
//
// A map reply is shown only when it is a picture of at most 2 MB and still
// belongs to the item the cell shows; anything else keeps the picture the
// view had, with a log line.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "chat/ui/messagelist/MessageTableItemGeo.h"

namespace lumoro {

class BTRImageView;
class OVImageButton;

class MessageTableCellGeoView : public MessageTableCellContainerView {
public:
    static constexpr const char* kWebMapHostKey = "chat.webMapHost";
    static constexpr const char* kDefaultWebMapHost = "maps.lumoro.example";
    static constexpr size_t kLargestMap = 2 * 1024 * 1024;
    static constexpr plat::Size kMapSize{250, 130};

    explicit MessageTableCellGeoView(plat::Rect frame = {});

    void setItem(const MessageTableItemPtr& item) override;
    std::shared_ptr<MessageTableItemGeo> geoItem() const;

    // Percent-encoding as UTF-8 of everything but letters, digits and "-._~".
    static std::string urlEncoded(const std::string& text);
    // The web map link of a place, labelled with a name.
    static std::string webMapLink(const std::string& name, double latitude, double longitude);
    // The link of the item's place and sender, as a click opens it.
    std::string clickLink() const;
    // The click on the map or the pin.
    void openMap();
    // How links are opened: the default browser, unless a test says otherwise.
    static void setLinkOpener(std::function<void(const std::string&)> opener);

    const std::shared_ptr<BTRImageView>& geoImageView() const { return geoImageView_; }
    const std::shared_ptr<OVImageButton>& pinButton() const { return pinButton_; }
    // Map replies the cell has shown.
    uint64_t mapsShown() const { return mapsShown_; }

    void mouseDown(const plat::Event& e) override;

protected:
    void drawContent(const plat::Rect& rect) override;

private:
    void loadMap(const std::string& url);
    void mapArrived(uint64_t load, long status, const std::string& body, bool failed);

    std::shared_ptr<BTRImageView> geoImageView_;
    std::shared_ptr<OVImageButton> pinButton_;
    uint64_t load_ = 0;
    uint64_t mapsShown_ = 0;
};

}  // namespace lumoro
