#include "chat/ui/messagelist/MessageTypingView.h"

#include <cmath>

#include "chat/engine/DialogsManager.h"
#include "chat/engine/OVTypingManager.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {
constexpr int32_t kColumns = 3;

// "%@"-style formats of the string table take the names as one text.
std::string formatWith(const std::string& format, const std::string& value) {
    std::string out = format;
    for (const char* marker : {"%@", "%s"}) {
        const size_t at = out.find(marker);
        if (at != std::string::npos) return out.replace(at, 2, value);
    }
    return out + " " + value;
}
}  // namespace

MessageTypingView::~MessageTypingView() { Notification::removeObserver(this); }

void MessageTypingView::initialize() {
    setBackgroundColor(plat::Color::rgb255(255, 255, 255));
    textField_ = OVTextField::defaultTextField();
    textField_->setEnabled(false);
    textField_->setBezeled(false);
    textField_->setFrame({{77, 10}, {0, 0}});
    addSubview(textField_);
}

void MessageTypingView::setDialog(std::shared_ptr<TL_conversation> dialog) {
    dialog_ = std::move(dialog);
    Notification::removeObserver(this);
    // No dialog: the name made of an absent dialog's zeros.
    static const auto absent = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
    const std::string name = dialogEventName(dialog_ ? *dialog_ : *absent, "typing");
    auto self = std::static_pointer_cast<MessageTypingView>(shared_from_this());
    Notification::addObserver(self, &MessageTypingView::typingRedrawNotification, name);
    std::vector<int32_t> typing;
    if (dialog_)
        if (auto object = OVTypingManager::sharedManager().typeObjectForDialog(dialog_)) typing = object->writeArray();
    redrawByArray(typing);
}

void MessageTypingView::typingRedrawNotification(const NotificationEvent& event) {
    std::vector<int32_t> ids;
    if (event.userInfo)
        if (const auto* users = event.userInfo->get<std::vector<int32_t>>("users")) ids = *users;
    redrawByArray(ids);
}

void MessageTypingView::redrawByArray(const std::vector<int32_t>& userIds) {
    text_.clear();
    if (!userIds.empty()) {
        beginTypingAnimation(true);
        if (userIds.size() == 1) {
            if (auto user = UsersManager::sharedManager().find(userIds.front()))
                text_ = formatWith(LocalizedStringTable::lookup("Typing.IsTyping"), fullName(user));
        } else {
            std::string names;
            for (int32_t id : userIds) {
                auto user = UsersManager::sharedManager().find(id);
                if (!user) continue;
                if (!names.empty()) names += ", ";
                names += fullName(user);
            }
            text_ = formatWith(LocalizedStringTable::lookup("Typing.AreTyping"), names);
        }
    } else {
        endTypingAnimation(true);
    }
    textField_->setFont(plat::Font::named("HelveticaNeue", 12));
    textField_->setTextColor(plat::Color::rgb255(128, 128, 128));
    textField_->setStringValue(text_);
    textField_->sizeToFit();
    const plat::Rect fitted = textField_->frame();
    textField_->setFrameSize({std::trunc(bounds().width() - fitted.minX() - 20), fitted.height()});
    setNeedsDisplay(true);
}

void MessageTypingView::beginTypingAnimation(bool) {
    if (animating_) return;
    animating_ = true;
    setNeedsDisplay(true);
    if (!suspended_) startPulse();
}

void MessageTypingView::endTypingAnimation(bool) {
    if (!animating_) return;
    ++pulseGeneration_;
    animating_ = false;
    litColumn_ = -1;
    setNeedsDisplay(true);
}

void MessageTypingView::startPulse() {
    pulseStep_ = 0;
    typingAnimationEvent(++pulseGeneration_);
}

void MessageTypingView::typingAnimationEvent(uint64_t generation) {
    if (generation != pulseGeneration_ || !animating_ || suspended_) return;
    litColumn_ = pulseStep_ % kColumns;
    ++pulseStep_;
    setNeedsDisplay(true);
    std::weak_ptr<MessageTypingView> weak = std::static_pointer_cast<MessageTypingView>(shared_from_this());
    schedule(kPulseSeconds, [weak, generation] {
        if (auto self = weak.lock()) self->typingAnimationEvent(generation);
    });
}

void MessageTypingView::schedule(double seconds, std::function<void()> task) {
    if (scheduler_) scheduler_(seconds, std::move(task));
    else plat::dispatchMainAfter(seconds, std::move(task));
}

void MessageTypingView::suspendAnimations() {
    suspended_ = true;
    if (animating_) ++pulseGeneration_;
}

void MessageTypingView::resumeAnimations() {
    suspended_ = false;
    if (animating_) startPulse();
}

// The three small dots, and the lit big dot of the pulse over its column,
// centred at (6 + 8 i, 7) in the 30 by 16 holder at (33, 10).
void MessageTypingView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    auto* context = plat::GraphicsContext::current();
    if (!context || !animating_) return;
    const plat::Color grey = plat::Color::rgb255(204, 204, 204);
    for (int32_t column = 0; column < kColumns; ++column) {
        const double cx = 33 + 6 + 8 * column, cy = 10 + 7;
        const double radius = column == litColumn_ ? 4 : 2;
        context->fillEllipse({{cx - radius, cy - radius}, {2 * radius, 2 * radius}}, grey);
    }
}

}  // namespace lumoro
