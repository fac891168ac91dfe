// videoengine_peer: the far side of the video engine's tests, a second
// process of ours (the group of streams is per process).

#include <cstdio>

#include "PeerOptions.h"
#include "RtpPeer.h"
#include "SipPeer.h"

int main(int argc, char** argv)
{
    peer::Options options;
    std::string error;
    if (!peer::parse(argc, argv, options, error)) {
        std::fprintf(stderr, "videoengine_peer: %s\n", error.c_str());
        return 2;
    }
    peer::installStopHandlers();
    return options.mode == "rtp" ? peer::runRtp(options) : peer::runSip(options);
}
