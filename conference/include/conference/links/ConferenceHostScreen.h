#pragma once
// The conversation screen that hosts a conference detail screen, as that
// screen needs it: it is told the conference record the detail screen now
// shows. The conversation screen implements it; tests use a recording one.

#include <memory>

namespace lumoro {

class lumConference;

class ConferenceHostScreen {
public:
    virtual ~ConferenceHostScreen() = default;
    virtual void setMConference(const std::shared_ptr<lumConference>& conference) = 0;
};

}  // namespace lumoro
