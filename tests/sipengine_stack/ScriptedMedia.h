#pragma once
// A media handler for tests: the stack's signalling-only handler, with
// offers that can be replaced by a test's own media sections and a count of
// the key-frame requests the stack passed on.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sipengine/stack/CallMediaHandler.h"

namespace stacktest {

struct MediaProbe {
    std::atomic<int> keyFrameRequests{0};
    std::atomic<int> updates{0};
    std::atomic<int> stops{0};
    std::string initialOffer;  // replaces the initial offer's media sections when set
    std::string reOffer;       // replaces offers inside a call when set
    bool streamOperations = false;  // video stream operations succeed (the stack then re-offers)

    std::mutex lock;
    std::vector<std::string> remoteSdps;  // what every media update was given as the peer's SDP
    std::vector<std::string> remotes() {
        std::lock_guard guard(lock);
        return remoteSdps;
    }
};

class ScriptedMedia final : public lumoro::stack::CallMediaHandler {
public:
    explicit ScriptedMedia(std::shared_ptr<MediaProbe> probe)
        : probe_(std::move(probe)), inner_(lumoro::stack::makeSignallingOnlyMediaHandler()) {}

    lumoro::stack::MediaSections localMedia(const lumoro::stack::MediaRequest& request) override {
        using lumoro::stack::SdpPurpose;
        if (request.purpose == SdpPurpose::InitialOffer && !probe_->initialOffer.empty()) return {0, probe_->initialOffer};
        if (request.purpose == SdpPurpose::ReOffer && !probe_->reOffer.empty()) return {0, probe_->reOffer};
        return inner_->localMedia(request);
    }
    void mediaUpdate(int callId, const std::string& local, const std::string& remote, bool first) override {
        {
            std::lock_guard guard(probe_->lock);
            probe_->remoteSdps.push_back(remote);
        }
        ++probe_->updates;
        inner_->mediaUpdate(callId, local, remote, first);
    }
    void mediaStop(int callId) override {
        ++probe_->stops;
        inner_->mediaStop(callId);
    }
    bool requestKeyFrame(int callId) override {
        ++probe_->keyFrameRequests;
        return inner_->requestKeyFrame(callId);
    }
    int sendDtmf(int callId, const std::string& digits) override { return inner_->sendDtmf(callId, digits); }
    int audioLossRate(int callId) override { return inner_->audioLossRate(callId); }
    double averageAudioLossRate(int callId) override { return inner_->averageAudioLossRate(callId); }
    int videoStreamOperation(int callId, lumoro::stack::VideoStreamOp op,
                             const lumoro::stack::VideoStreamParam& param) override {
        return probe_->streamOperations ? 0 : inner_->videoStreamOperation(callId, op, param);
    }

private:
    std::shared_ptr<MediaProbe> probe_;
    std::unique_ptr<lumoro::stack::CallMediaHandler> inner_;
};

}  // namespace stacktest
