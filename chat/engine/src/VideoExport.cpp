// Video parameters and export.
#include "chat/engine/MessageSender.h"

namespace lumoro {

VideoParams MessageSender::videoParams(const std::string& path) {
    (void)path;
    return {};
}

void MessageSender::compressVideo(const std::string& path, int64_t randomId, CompressionComplete complete,
                                  CompressionProgress progress) {
    (void)path, (void)randomId, (void)progress;
    if (complete) complete(false, {});
}

}  // namespace lumoro
