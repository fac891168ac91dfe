#pragma once
// The connection-status banner: a thin coloured strip with one line of
// white text telling what the client is doing (connecting, connected,
// waiting for the network, updating, updated, in a voice or a video call).
// While a state is in progress the text grows trailing dots every 0.35 s
// (only while the banner can be seen: out of sight its ticker stops, and
// its next drawing starts it again);
// the connected and updated states hide the banner after one second. The
// hosting screen shows and hides it when the banner asks. setState may be
// called from any thread; the rest runs on the main thread.

#include <memory>
#include <string>

#include "chat/ui/conversation/ConnectionStatusClock.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVTextField;

// What the banner needs of the screen hosting it.
class ConnectionStatusHost {
public:
    virtual ~ConnectionStatusHost() = default;
    virtual void showConnectionController(bool animated) = 0;
    virtual void hideConnectionController(bool animated) = 0;
};

class ConnectionStatusViewControllerView : public OVView {
public:
    enum State : int32_t {
        Connecting = 0,
        Connected = 1,
        WaitingNetwork = 2,
        Updating = 3,
        Updated = 4,
        VoiceChat = 5,
        VideoChat = 6,
    };
    static constexpr int32_t kNoState = 32767;
    static constexpr double kDotsInterval = 0.35;
    static constexpr double kHideDelay = 1.0;

    explicit ConnectionStatusViewControllerView(plat::Rect frame,
                                                ConnectionStatusClock& clock = ConnectionStatusClock::mainQueue());
    // Starts in state 0, marked shown, its dots running.
    void initialize() override;

    // 0 to 6, from any thread; other values are ignored with a log line.
    void setState(int32_t state);
    void hideAfter(float seconds, int32_t state);
    void show(bool animated);
    void hide(bool animated);
    void setString(const std::string& text) { setString(text, true); }
    void setString(const std::string& text, bool update);
    void startAnimation();
    void stopAnimation();

    void setFrame(const plat::Rect& frame) override;
    void drawRect(const plat::Rect& dirty) override;

    bool isShown() const { return isShown_; }
    int32_t state() const { return state_; }
    ConnectionStatusHost* controller() const { return controller_; }
    void setController(ConnectionStatusHost* host) { controller_ = host; }
    const std::shared_ptr<OVTextField>& field() const { return field_; }
    bool isAnimating() const { return dotsWanted_; }
    plat::Rect origin() const { return origin_; }
    // Times the banner has been drawn.
    uint64_t paintCount() const { return paintCount_; }

    // The text key and colour of a state.
    static std::string textKeyForState(int32_t state);
    static plat::Color colorForState(int32_t state);

private:
    void applyState(int32_t state);
    void tick();

    ConnectionStatusClock& clock_;
    bool isShown_ = false;
    int32_t state_ = kNoState;
    ConnectionStatusHost* controller_ = nullptr;
    std::shared_ptr<OVTextField> field_;
    ConnectionStatusClock::Ticker animationTimer_;
    bool dotsWanted_ = false;
    plat::Rect origin_;
    uint64_t paintCount_ = 0;
};

}  // namespace lumoro
