// Bytes from the frame-link peer: headers are found and their payloads
// taken as a receiver holding the whole buffer would, frame after frame.
#include <cstdint>
#include <cstdlib>

#include "foundation/FramePdu.h"
#include "foundation/FrameLinkTrace.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lumoro::setFrameLinkTraceSink([](plat::log::Level, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* at = data;
    const uint8_t* end = data + size;
    while (at < end) {
        lumoro::PduHeader header{};
        const uint8_t* payload = lumoro::decode_pdu(&header, at, static_cast<size_t>(end - at));
        if (!payload) break;
        if (payload < at + lumoro::kPduHeaderSize || payload > end) std::abort();
        if (header.length > lumoro::kFrameLinkMaxPayload) std::abort();
        if (header.length > static_cast<size_t>(end - payload)) break;  // the rest has not arrived yet
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < header.length; ++i) sum = sum + payload[i];
        at = payload + header.length;
    }
    return 0;
}
