#pragma once
// The far side of these tests: the shared launcher of videoengine_peer, on
// the peer this build made.

#include "testsupport/VideoEnginePeer.h"

namespace enginetest {

class PeerProcess : public testsupport::VideoEnginePeer {
public:
    PeerProcess() : VideoEnginePeer(LUMORO_VIDEOENGINE_PEER) {}
};

}  // namespace enginetest
