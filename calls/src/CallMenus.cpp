// The end button and its menu, the microphone-device button and its menu,
// and the keypad's call button.

#include "CallScreenSupport.h"
#include "calls/CallViewController.h"
#include "calls/KeypadNumberField.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Popover.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/menus/OVMenuPopover.h"

namespace lumoro {

using namespace callscreen;

// Builds and shows the menus of the call screen's end and microphone buttons, and places member
// calls from the keypad. A click either acts at once or has a menu built from the legs or audio
// devices of that moment, which showMenu then presents as a keyboard pop-up or as a popover. The
// menu items hold the controller weakly, because the controller keeps the menu and a strong hold
// would let the two keep each other alive. callIdArray_ links the parts: actionVideoCall adds legs
// to it, and the end menu lists and removes them.
plat::MenuPtr CallViewController::attachMenu() {
    auto menu = plat::Menu::make();
    std::weak_ptr<CallViewController> weak = self();
    auto all = menuItemWithTitle(localized("Hang up all phone"), [weak](std::any) {
        if (auto me = weak.lock()) me->doExitCall();
    });
    all->setImage(image("btn_voip_multiendcall_nor"));
    menu->addItem(all);
    for (const CallLegEntry& leg : callIdArray_) {
        // The handler owns a copy of the leg, so it stays valid after callIdArray_ has grown,
        // shrunk or moved its entries.
        auto item = menuItemWithTitle(leg.callphone, [weak, leg](std::any) {
            auto me = weak.lock();
            if (!me || me->closed_) return;
            if (me->mMeetingKey_) {
                // The meeting's host ends the meeting; any other member leaves it and its call ends.
                if (leg.callphone == me->defaults().string("join_host")) {
                    LUM_LOG_INFO("attachMenu joinHost");
                    me->doExitCallTypeTwo(leg.callId());
                    return;
                }
                LUM_LOG_INFO("attachMenu no joinHost");
                me->engine().sendSwitchUpstreamRequest(leg.callId(), "type1");
            }
            me->endLeg(leg.callId(), true);
            std::erase(me->callIdArray_, leg);
        });
        item->setImage(image("btn_voip_multiendcall_nor"));
        menu->addItem(item);
    }
    return menu;
}

plat::MenuPtr CallViewController::speakerScreenMenu() {
    auto menu = plat::Menu::make();
    std::weak_ptr<CallViewController> weak = self();
    auto add = [&](const std::string& title, std::function<void(CallViewController&)> action) {
        auto item = menuItemWithTitle(title, [weak, action](std::any) {
            if (auto me = weak.lock(); me && !me->closed_) action(*me);
        });
        item->setImage(image("btn_voip_multiendcall_nor"));
        menu->addItem(item);
    };
    for (const CallLegEntry& leg : callIdArray_) {
        const int32_t callId = leg.callId();
        // Just the id is captured. The screen index is asked for at the click, so a menu that has
        // been open for a while still uses the current one.
        add(leg.callphone, [callId](CallViewController& me) {
            me.engine().fixSpeakerScreen(callId, me.engine().speakerScreenIndex(callId));
        });
    }
    add(localized("Myself"), [](CallViewController& me) { me.engine().fixSpeakerScreen(me.mCallid_, 0); });
    return menu;
}

plat::MenuPtr CallViewController::attachMicMenu() {
    auto menu = plat::Menu::make();
    std::weak_ptr<CallViewController> weak = self();
    const int count = engine().audioDeviceCount();
    for (int index = 0; index < count; ++index) {
        const AudioDeviceEntry device = engine().audioDevice(index);
        LUM_LOG_RAW(plat::log::Level::Info, "name= %s", device.name.c_str());
        // Another conferencing program's virtual device: never a choice here.
        if (device.name == "ZoomAudioDevice") continue;
        // index is the engine's device index, not the item's place in the menu: with devices 0, 1
        // and 2 and device 1 skipped, the second item still carries 2.
        menu->addItem(menuItemWithTitle(device.name, [weak, index, device](std::any) {
            auto me = weak.lock();
            if (!me) return;
            // A device with both kinds of channel becomes input and output at once; a capture-only
            // one leaves outputDev_ as it was. Both indices go to the engine together, so the side
            // not chosen keeps its former value.
            if (device.inputChannels > 0) me->inputDev_ = index;
            if (device.outputChannels > 0) me->outputDev_ = index;
            me->engine().setAudioDevices(me->inputDev_, me->outputDev_);
        }));
    }
    return menu;
}

void CallViewController::showMenu(const plat::MenuPtr& menu, const std::shared_ptr<OVImageButton>& button,
                                  bool fromKeyboard, bool forExit) {
    if (fromKeyboard) {
        // The keyboard gets a pop-up menu it can walk with the arrow keys.
        keyboardMenu_ = menu;
        popUpForView(*menu, *button);
        return;
    }
    // The popover must be stored before the show step, since showMicSettingMenu returns at once
    // when menuPopover_ is null.
    menuPopover_ = OVMenuPopover::make(menu);
    menuPopover_->setHoverView(button);
    if (forExit) showComposeMenu();
    else showMicSettingMenu();
}

void CallViewController::exitButtonClicked(bool fromKeyboard) {
    // With no leg or one leg there is nothing to choose, so the call ends without a menu. Two legs
    // give a menu of three items: the one for all, then one per leg.
    if (exitEndsAtOnce_ || callIdArray_.size() < 2) {
        doExitCall();
        return;
    }
    showMenu(attachMenu(), exitButton_, fromKeyboard, true);
}

void CallViewController::micSettingButtonClicked(bool fromKeyboard) {
    if (micSettingButton_) showMenu(attachMicMenu(), micSettingButton_, fromKeyboard, false);
}

void CallViewController::showMicSettingMenu() {
    if (!micSettingButton_ || !menuPopover_) return;
    micSettingButton_->setSelected(true);
    if (menuPopover_->isShown()) return;
    std::weak_ptr<OVImageButton> button = micSettingButton_;
    // Set before the popover is shown, so that every close after it clears the button's selected
    // state. The weak pointer keeps the popover from holding the button alive.
    menuPopover_->didCloseBlock = [button](OVMenuPopover&) {
        if (auto b = button.lock()) b->setSelected(false);
    };
    menuPopover_->showRelativeToRect(micSettingButton_->bounds(), *micSettingButton_, plat::RectEdge::MinY);
}

void CallViewController::actionVideoCall() {
    const std::string number = phoneNumber_ ? phoneNumber_->stringValue() : std::string();
    if (telephony().getSessionCount() < kMemberCallLimit) {
        const int32_t callId = telephony().makecallWithNumber(number);
        // Zero is a valid call id; a negative result means that no call was placed, and then no
        // leg is recorded.
        if (callId >= 0) {
            callIdArray_.push_back(CallLegEntry::forCall(callId, number));
            noteOwnCall(callId);
            LUM_LOG_RAW(plat::log::Level::Info, "actionVideoCall callid = %d", callId);
        } else {
            LUM_LOG_INFO("The member call to \"%s\" could not be placed", number.c_str());
        }
    } else {
        LUM_LOG_INFO("%d calls are live: \"%s\" is not called", kMemberCallLimit, number.c_str());
    }
    if (showKeypadView_) loadKeypadView(nullptr);
}

}  // namespace lumoro
