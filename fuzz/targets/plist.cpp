// A saved domain file: the property-list reader, and what it read written
// out again reads back as the same dictionary.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string document(reinterpret_cast<const char*>(data), size);
    auto dictionary = lumoro::detail::readStringDictionaryPlist(document);
    if (!dictionary) return 0;
    if (!dictionary->is_object()) std::abort();
    auto written = lumoro::detail::writeStringDictionaryPlist(*dictionary);
    if (!written) std::abort();
    auto again = lumoro::detail::readStringDictionaryPlist(*written);
    if (!again || *again != *dictionary) std::abort();
    return 0;
}
