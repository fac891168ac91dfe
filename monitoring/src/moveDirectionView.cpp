#include "monitoring/moveDirectionView.h"

#include <mutex>


namespace lumoro {

namespace {

struct SharedPad {
    std::mutex lock;
    std::string callPhone, randomId;
    PeerCommandLinks links;
};

SharedPad& sharedPad()
{
    static auto* pad = new SharedPad;
    return *pad;
}

}  // namespace

moveDirectionView& moveDirectionView::shareMoveDirection()
{
    // Never released: the pad's values outlive every window.
    static auto* shared = new std::shared_ptr<moveDirectionView>(OVView::make<moveDirectionView>(plat::Rect{0, 0, 200, 200}));
    return **shared;
}

void moveDirectionView::setLinks(PeerCommandLinks links)
{
    std::lock_guard guard(sharedPad().lock);
    sharedPad().links = links;
}

std::string moveDirectionView::mCallPhone() const
{
    std::lock_guard guard(sharedPad().lock);
    return sharedPad().callPhone;
}

void moveDirectionView::setMCallPhone(const std::string& number)
{
    std::lock_guard guard(sharedPad().lock);
    sharedPad().callPhone = number;
}

std::string moveDirectionView::mRadomID() const
{
    std::lock_guard guard(sharedPad().lock);
    return sharedPad().randomId;
}

void moveDirectionView::setMRadomID(const std::string& randomId)
{
    std::lock_guard guard(sharedPad().lock);
    sharedPad().randomId = randomId;
}

void moveDirectionView::initialize()
{
    setIsFlipped(true);
    struct Place {
        double x, y;
        const char* title;
        void (moveDirectionView::*action)();
    } places[] = {{80, 20, "\u25B2", &moveDirectionView::upMove},
                  {80, 140, "\u25BC", &moveDirectionView::downMove},
                  {140, 80, "\u25B6", &moveDirectionView::rightMove},
                  {20, 80, "\u25C0", &moveDirectionView::leftMove}};
    for (const auto& place : places) {
        auto button = std::make_shared<plat::PushButton>(plat::Rect{place.x, place.y, 40, 40});
        button->setTitle(place.title);
        const auto action = place.action;
        button->setAction([this, action] { (this->*action)(); });
        buttons_.push_back(button);
        addSubview(button);
    }
}

void moveDirectionView::doCmdAction(const std::string& command)
{
    // Every pad sends with the shared pad's values, read at the press.
    PeerCommandLinks links;
    std::string phone, randomId;
    {
        std::lock_guard guard(sharedPad().lock);
        links = sharedPad().links;
        phone = sharedPad().callPhone;
        randomId = sharedPad().randomId;
    }
    const std::string password = links.store ? peerCommandPassword(*links.store) : std::string();
    sendPeerCommand(links, command, phone, phone, randomId, password, PeerCommandSuccess::ResponseCodeOne);
}

}  // namespace lumoro
