/*
 * Shows a location message as a map picture with a pin button over its centre, and opens a web map
 * when either is clicked. Setting an item places both views and requests the map over HTTP; a load
 * counter decides whether the reply still belongs to what the cell shows. A click builds a link
 * from the sender's name and the coordinates, then passes it to an opener shared by all cells, or
 * to open_link when none is set.
 */
#include "chat/ui/messagecells/MessageTableCellGeoView.h"

#include <cctype>
#include <cstdio>
#include <mutex>

#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "foundation/FileUtils.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Layer.h"
#include "schema/local/LocalMessages.h"
#include "service/HttpClient.h"
#include "service/ServiceSettings.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/images/BTRImageView.h"

namespace lumoro {

namespace {

// Guards the opener returned by linkOpener(); hold it for every read or write of that function
// object.
std::mutex gOpenerLock;
std::function<void(const std::string&)>& linkOpener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}

plat::ImagePtr mapPinImage() {
    static const plat::ImagePtr pin = imageNamed("MessageMapPin");
    return pin;
}

}  // namespace

MessageTableCellGeoView::MessageTableCellGeoView(plat::Rect frame) : MessageTableCellContainerView(frame) {
    geoImageView_ = std::make_shared<BTRImageView>(plat::Rect{{0, 0}, kMapSize});
    geoImageView_->setWantsLayer(true);
    geoImageView_->setCornerRadius(3.0);
    if (auto* layer = geoImageView_->layer()) {
        layer->setBorderWidth(0.5);
        layer->setBorderColor(plat::Color::rgb255(206, 206, 206));
    }
    addSubview(geoImageView_);
    const auto pin = mapPinImage();
    pinButton_ = OVView::make<OVImageButton>(plat::Rect{{0, 0}, pin ? pin->size() : plat::Size{20, 20}});
    if (pin) pinButton_->setBackgroundImage(pin, OVImageButton::State::Normal);
    pinButton_->addClickHandler([this](OVImageButton&) { openMap(); });
    addSubview(pinButton_);
}

std::shared_ptr<MessageTableItemGeo> MessageTableCellGeoView::geoItem() const {
    return std::dynamic_pointer_cast<MessageTableItemGeo>(item());
}

// The base class must take the item first, because contentRect() and geoItem() are read straight
// after. Rounding puts the pin on whole coordinates when the size difference is odd: a gap of 25
// gives an offset of 12.5, rounded together with the origin.
void MessageTableCellGeoView::setItem(const MessageTableItemPtr& item) {
    MessageTableCellContainerView::setItem(item);
    const plat::Point origin = contentRect().origin;
    geoImageView_->setFrame({origin, kMapSize});
    const plat::Size pin = pinButton_->frame().size;
    pinButton_->setFrameOrigin({std::round(origin.x + (kMapSize.width - pin.width) / 2),
                                std::round(origin.y + (kMapSize.height - pin.height) / 2)});
    if (auto geo = geoItem()) loadMap(geo->geoUrl());
    else ++load_;
}

// The counter moves before the empty check, so a location without a URL also cancels the wait for
// an earlier map. If load 4 is pending and a new item starts load 5, the reply carrying 4 no
// longer matches in mapArrived().
void MessageTableCellGeoView::loadMap(const std::string& url) {
    const uint64_t load = ++load_;
    if (url.empty()) return;
    HttpRequest request;
    request.url = url;
    request.caFile = settings::stringSetting(settings::kCaFile);
    request.maxBodyBytes = kLargestMap;
    // The request can outlast the cell, so the reply holds only a weak reference and does nothing
    // once the cell is gone.
    std::weak_ptr<View> weak = shared_from_this();
    HttpClient::shared().start(std::move(request), [weak, load](const HttpResponse& response,
                                                                 const std::optional<RestError>& error) {
        auto self = std::static_pointer_cast<MessageTableCellGeoView>(weak.lock());
        if (self) self->mapArrived(load, response.status, response.body, error.has_value());
    });
}

void MessageTableCellGeoView::mapArrived(uint64_t load, long status, const std::string& body, bool failed) {
    // A reply for a location the cell no longer shows is dropped.
    if (load != load_) return;
    if (failed || status != 200) {
        LUM_LOG_WARN("the location's map did not load (status %ld%s)", status, failed ? ", or more than 2 MB" : "");
        return;
    }
    if (body.size() > kLargestMap) {
        LUM_LOG_WARN("the location's map is %zu bytes, more than 2 MB: not shown", body.size());
        return;
    }
    // A 200 reply can still carry something other than a picture, such as an error page, so the
    // decoded image is checked before it replaces the current one.
    plat::ImagePtr map = plat::Image::fromData(body);
    if (!map || !map->isValid()) {
        LUM_LOG_WARN("the location's map reply of %zu bytes is no picture: not shown", body.size());
        return;
    }
    geoImageView_->setImage(map);
    ++mapsShown_;
}

std::string MessageTableCellGeoView::urlEncoded(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned because isalnum() is undefined for negative values and c >> 4
    // must stay within 0 to 15. A space (0x20) becomes %20, and a two-byte UTF-8 letter such as C3
    // A9 becomes %C3%A9.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(char(c));
            continue;
        }
        out.push_back('%');
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

// For the name "Ann" at 1.5, 2 the query reads q=Location+(Ann)+@1.500000,2.000000. Only the name
// is encoded; the brackets, plus signs and @ around it are written literally.
std::string MessageTableCellGeoView::webMapLink(const std::string& name, double latitude, double longitude) {
    char place[96];
    std::snprintf(place, sizeof place, ")+@%f,%f", latitude, longitude);
    const std::string host = plat::UserDefaults::standard().string(kWebMapHostKey, kDefaultWebMapHost);
    return "https://" + host + "/maps?q=Location+(" + urlEncoded(name) + place;
}

// The result is empty only when there is no location item or no message. An unknown sender gives
// an empty name, and a missing point gives 0,0, so both still yield a link.
std::string MessageTableCellGeoView::clickLink() const {
    auto geo = geoItem();
    const auto message = geo ? geo->message() : nullptr;
    if (!message) return {};
    const auto sender = UsersManager::sharedManager().find(message->from_id);
    const std::string name = sender ? fullName(sender) : std::string();
    const auto point = message->media ? message->media->geo : nullptr;
    return webMapLink(name, point ? point->lat : 0, point ? point->n_long : 0);
}

void MessageTableCellGeoView::openMap() {
    const std::string link = clickLink();
    if (link.empty()) return;
    // The opener is copied under the lock and called after it is released. Called under it, an
    // opener that itself used setLinkOpener() would block on the non-recursive mutex.
    std::function<void(const std::string&)> opener;
    {
        std::lock_guard lock(gOpenerLock);
        opener = linkOpener();
    }
    if (opener) opener(link);
    else open_link(link);
}

// Passing an empty function brings back the open_link fallback in openMap().
void MessageTableCellGeoView::setLinkOpener(std::function<void(const std::string&)> opener) {
    std::lock_guard lock(gOpenerLock);
    linkOpener() = std::move(opener);
}

void MessageTableCellGeoView::mouseDown(const plat::Event& e) {
    const plat::Point at = convertPointFromWindow(e.locationInWindow);
    if (geoItem() && geoImageView_->frame().contains(at)) {
        openMap();
        return;
    }
    MessageTableCellContainerView::mouseDown(e);
}

void MessageTableCellGeoView::drawContent(const plat::Rect&) {}

}  // namespace lumoro
