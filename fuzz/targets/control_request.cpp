// A request target as the control interface's HTTP server hands it to the
// connection. The connection runs as on its own thread, after the main
// thread has gone: commands that would hop to the main thread are dropped
// there, and the interface's fixed waits are cut short as when the server
// stops, so each input costs only its parsing, routing and reply.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/PlainMainLoop.h"
#include "service/control/LumoroConnection.h"

namespace {

std::shared_ptr<lumoro::LumoroConnection> connection;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::thread([] { plat::PlainMainLoop gone; }).join();
    auto stopped = std::make_shared<lumoro::ControlStopSignal>();
    stopped->stop();
    lumoro::ControlContext context;
    context.timings = {};
    connection = std::make_shared<lumoro::LumoroConnection>(context, stopped);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string target(reinterpret_cast<const char*>(data), size);
    connection->httpResponseForMethod("GET", target, /*mayWrap=*/true);
    return 0;
}
