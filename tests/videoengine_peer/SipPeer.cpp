#include "SipPeer.h"

#include <cstdio>

namespace peer {

int runSip(const Options&)
{
    std::fprintf(stderr, "videoengine_peer: sip mode not built\n");
    return 1;
}

}  // namespace peer
