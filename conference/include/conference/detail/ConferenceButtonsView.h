#pragma once
// The bar of conference controls in the conference header: start or stop
// the audio conference, mute all, deafen all, lock and delete. Each button
// fires when the mouse button goes down on it and only forwards the press to
// the delegate (the detail screen), which acts and swaps the images. A
// one-point grey line runs along the bottom unless `noBorder` is set.

#include <memory>

#include "uikit/controls/OVImageButton.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class ConferenceButtonsViewDelegate {
public:
    virtual ~ConferenceButtonsViewDelegate() = default;
    virtual void doConfStartOrStop() = 0;
    virtual void doVideoConfStartOrStop() = 0;
    virtual void muteConference() {}
    virtual void turnSpeakerConference() {}
    virtual void lockConference() {}
    virtual void deleteConference() {}
};

class ConferenceButtonsView : public OVView {
public:
    static constexpr double kHeight = 40;

    using OVView::OVView;
    void initialize() override;

    bool noBorder = false;
    std::shared_ptr<ConferenceButtonsViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<ConferenceButtonsViewDelegate>& delegate) { delegate_ = delegate; }

    void doConfStartOrStop();
    void doVideoConfStartOrStop();
    void muteConference();
    void turnSpeakerConference();
    void lockConference();
    void deleteConference();

    void drawRect(const plat::Rect& dirty) override;

    const std::shared_ptr<OVImageButton>& stopStartConfButton() const { return stopStart_; }
    const std::shared_ptr<OVImageButton>& muteConfButton() const { return mute_; }
    const std::shared_ptr<OVImageButton>& speakerButton() const { return speaker_; }
    const std::shared_ptr<OVImageButton>& lockConfButton() const { return lock_; }
    const std::shared_ptr<OVImageButton>& deleteConfButton() const { return delete_; }
    // A slot the bar leaves empty.
    std::shared_ptr<OVImageButton> stopStartVideoConfButton;

private:
    std::weak_ptr<ConferenceButtonsViewDelegate> delegate_;
    std::shared_ptr<OVImageButton> stopStart_, mute_, speaker_, lock_, delete_;
};

}  // namespace lumoro
