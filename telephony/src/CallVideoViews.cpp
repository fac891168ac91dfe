// The views a call's video is shown in, kept in the call's record, and the
// one video view that may wait for its parent.

#include "CallCenterState.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

// A view may be set before the call has a record. The new one holds just the id and is listed, so
// the next lookup finds it and the view is not lost.
CallRecordPtr recordOrNew(phoneCallCenter& center, int32_t callId) {
    if (CallRecordPtr record = center.getCallInfo(callId)) return record;
    CallRecordPtr record = CallRecord::make({{CallRecord::kCallId, callId}});
    TelephonyInternals::of(center).appendCall(record);
    return record;
}

// Null stands both for an unknown call and for a call without this view.
plat::ViewPtr viewOf(const phoneCallCenter& center, int32_t callId, const char* key) {
    CallRecordPtr record = center.getCallInfo(callId);
    return record ? record->view(key) : nullptr;
}

}  // namespace

void phoneCallCenter::setCallVideoWindow(int32_t callId, plat::ViewPtr view) {
    recordOrNew(*this, callId)->setView(CallRecord::kVideoView, std::move(view));
}

void phoneCallCenter::setCallPreviewWindow(int32_t callId, plat::ViewPtr view) {
    recordOrNew(*this, callId)->setView(CallRecord::kPreviewView, std::move(view));
}

void phoneCallCenter::setVideoPreviewParentWindow(int32_t callId, plat::ViewPtr previewView) {
    recordOrNew(*this, callId)->setView(CallRecord::kPreviewParentView, std::move(previewView));
}

void phoneCallCenter::setVideoParentWindow(int32_t callId, plat::ViewPtr view) {
    recordOrNew(*this, callId)->setView(CallRecord::kParentView, view);
    plat::ViewPtr parked;
    {
        // The parked view is taken and the flag cleared under one lock, so two parents set at the
        // same time cannot both receive it. The view work below runs after the lock is released.
        std::lock_guard guard(impl_->stateMutex);
        if (impl_->waitingForParentView) {
            parked = std::move(impl_->parkedVideoView);
            impl_->parkedVideoView = nullptr;
            impl_->waitingForParentView = false;
        }
    }
    if (!parked || !view) {
        LUM_LOG_RAW(plat::log::Level::Info, "setVideoParentWindow, mIsWaitingViewParentView is NO\n");
        return;
    }
    view->addSubview(parked);
    onMainAfter(*this, impl_->timings.previewResizeDelaySeconds, [](phoneCallCenter& self) { self.setPreviewNormalSize(); });
    LUM_LOG_RAW(plat::log::Level::Info, "setVideoParentWindow, add video view\n");
}

plat::ViewPtr phoneCallCenter::getCallVideoWindow(int32_t callId) const { return viewOf(*this, callId, CallRecord::kVideoView); }

plat::ViewPtr phoneCallCenter::getCallPreviewWindow(int32_t callId) const {
    return viewOf(*this, callId, CallRecord::kPreviewView);
}

plat::ViewPtr phoneCallCenter::getVideoParentWindow(int32_t callId) const {
    return viewOf(*this, callId, CallRecord::kParentView);
}

// One view can wait at a time: a second call replaces the first. View and flag change together, so
// setVideoParentWindow does not see one without the other.
void phoneCallCenter::waitingVideoParentView(plat::ViewPtr view) {
    LUM_LOG_RAW(plat::log::Level::Info, "waitingVideoParentView\n");
    std::lock_guard guard(impl_->stateMutex);
    impl_->parkedVideoView = std::move(view);
    impl_->waitingForParentView = true;
}

// Setting the parent comes first and may already attach a parked view. A null parent is still
// recorded, but the views then stay where they are.
void phoneCallCenter::setViewParentWindow(int32_t callId, plat::ViewPtr view, plat::ViewPtr previewView) {
    setVideoParentWindow(callId, view);
    setVideoPreviewParentWindow(callId, previewView);
    if (!view) return;
    // Both the video and the preview go into the main view.
    for (const plat::ViewPtr& shown : {getCallVideoWindow(callId), getCallPreviewWindow(callId)}) {
        if (!shown) continue;
        // Each view leaves its old parent before it joins the new one. The preview is second in
        // the list, so it is added after the video.
        shown->removeFromSuperview();
        view->addSubview(shown);
    }
}

// Takes the view off the screen but leaves it on the record, so getCallHasVideo still answers true
// afterwards.
void phoneCallCenter::removeVideoView(int32_t callId) {
    if (plat::ViewPtr video = getCallVideoWindow(callId)) {
        LUM_LOG_RAW(plat::log::Level::Info, "removeVideoView");
        video->removeFromSuperview();
    }
}

}  // namespace lumoro
