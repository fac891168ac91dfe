// A chat blob as it comes back from the server or the local store: the
// registry reads it whole, and an object that reads must write back and read
// again to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "schema/TLClassStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& store = lumoro::TLClassStore::sharedManager();
    auto object = store.deserialize({data, size});
    if (!object) return 0;
    auto written = store.serialize(object);
    if (!written) return 0;
    auto again = store.deserialize(*written);
    if (!again) std::abort();  // what the codec wrote it cannot read back
    auto rewritten = store.serialize(again);
    if (!rewritten || *rewritten != *written) std::abort();
    return 0;
}
