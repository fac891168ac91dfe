#pragma once
// What an upload needs to send its parts. None is installed in this system
// (QueueManager::setTransport): without one an upload fails at once instead
// of holding the upload queue. `done` may be called on any thread, once.

#include <functional>
#include <memory>

#include "schema/Schema.h"

namespace lumoro {

class UploadPartTransport {
public:
    virtual ~UploadPartTransport() = default;
    // A TLAPI_upload_saveFilePart or TLAPI_upload_saveBigFilePart.
    virtual void sendPart(const std::shared_ptr<TLApiObject>& request, std::function<void(bool sent)> done) = 0;
};

}  // namespace lumoro
