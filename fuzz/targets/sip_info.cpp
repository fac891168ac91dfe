// The body of a SIP INFO received inside a call, classified by its content
// type (the input's first line) as the stack does before it answers.
#include <cstdint>
#include <string>

#include "sipengine/stack/MediaControlInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find('\n');
    const std::string contentType = input.substr(0, line);
    const std::string body = line == std::string::npos ? std::string() : input.substr(line + 1);
    lumoro::stack::classifyInfo(contentType, body);
    return 0;
}
