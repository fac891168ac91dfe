#pragma once
// A participant of the conference bridge. Every 20 ms the bridge takes one
// frame from each port that feeds others and gives each listening port the
// mix of what it listens to. Ports run on the media clock thread.

#include <string>

#include "sipengine/media/AudioFrame.h"

namespace lumoro::media {

class MediaPort {
public:
    virtual ~MediaPort() = default;
    virtual std::string name() const = 0;
    // Fills `frame` with one frame of samples at the bridge rate; answers
    // false when the port has nothing to send (silence).
    virtual bool getFrame(PcmBuffer& frame) = 0;
    virtual void putFrame(const PcmBuffer& frame) = 0;
    // A port that must be driven every frame even while connected to
    // nothing (a call's stream keeps sending); others only matter while
    // connected, and the media clock sleeps while no port needs it.
    virtual bool needsClock() const { return false; }
    // Ports that can hand out the raw frame of their sound source say so.
    virtual bool hasSoundFrame() const { return false; }
    virtual int getSoundFrame(AudioFrame& frame) { return 70013; }
};

// Mean absolute amplitude of a frame (0 .. 32767): the "energy" the level
// readings and the talker ranking work with.
unsigned frameEnergy(const PcmBuffer& frame);

}  // namespace lumoro::media
