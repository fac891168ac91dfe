// Received messages stored per second through the receive path, as the push
// channel and SIP MESSAGE hand them in one at a time, with refused messages
// kept for a later write (the default) beside the same store dropping them as
// it did before. Each side runs twice, alternately, in a new folder on the
// same disk; the better run of each counts.
//
//   store_receive_throughput_bench [folder]   (default: a new folder under the current one)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "benchsupport/Report.h"
#include "platform/core/Log.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"

namespace {

constexpr double kSecondsEach = 2.0;

lumoro::lumoroMessage pushedText(int n) {
    lumoro::lumMessage text = lumoro::lumMessage::initTextMessageWithContent("received text number " + std::to_string(n));
    lumoro::lumoroMessage message;
    message.remoteContact = "sip:7881000002@demo.lumoro.test";
    message.localContact = "sip:7881000001@demo.lumoro.test";
    message.messageBody = text.encodeToString();
    return message;
}

double receivedPerSecond(const std::filesystem::path& folder, bool keepsRefused) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    lumoro::sqlBase store(folder, lumoro::SecretStore::openFile(folder / "secrets.dat", folder / "secrets.key"));
    store.setKeepsRefusedMessages(keepsRefused);
    store.setUserid(1);
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    int received = 0;
    while (elapsed < kSecondsEach) {
        if (store.saveReceivedMessage(pushedText(received)) <= 0) {
            std::fprintf(stderr, "a received message was not stored\n");
            return 0;
        }
        ++received;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return received / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    plat::log::setLevel(plat::log::Level::Error);
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1])
                 : std::filesystem::current_path() / ("store-receive-bench-" + std::to_string(::getpid()));
    double dropping = 0, keeping = 0;
    for (int round = 0; round < 2; ++round) {
        dropping = std::max(dropping, receivedPerSecond(folder, false));
        keeping = std::max(keeping, receivedPerSecond(folder, true));
    }
    std::filesystem::remove_all(folder);
    std::printf("received messages stored: refused ones dropped %8.0f/s; refused ones kept %8.0f/s (%.3fx)\n",
                dropping, keeping, dropping > 0 ? keeping / dropping : 0);
    benchsupport::report({"store.received_messages", keeping, "messages/s", dropping,
                          "the same store dropping refused messages", benchsupport::ratioAtLeast(0.9)});
    return 0;
}
