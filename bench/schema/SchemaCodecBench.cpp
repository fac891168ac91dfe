// Writes and reads back 1,000,000 typical chat messages (a local text message
// with its peer and media objects) through the registry: objects per second
// each way, beside a memcpy of the same bytes as the limit, and bytes per
// object.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "benchsupport/Report.h"
#include "schema/Schema.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Everything follows from i, so each run writes the same messages, with text that varies slightly
// in length. The LL makes the product 64 bits wide; in int it would overflow.
std::shared_ptr<TL_localMessage> typicalMessage(int i) {
    return TL_localMessage::create(0, 10010 + i % 50, TL_peerUser::create(20000 + i % 1000), i % 2 == 0, i % 3 == 0,
                                   1700000000 + i, "See you at the meeting at ten, room " + std::to_string(i % 400),
                                   TL_messageMediaEmpty::create(), 1500000000 + i, 0x1234567890LL * i, 2);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const auto& store = TLClassStore::sharedManager();

    std::vector<std::shared_ptr<TL_localMessage>> messages;
    messages.reserve(count);
    // Built before the clock starts, so the write figure leaves out creating the messages.
    for (int i = 0; i < count; ++i) messages.push_back(typicalMessage(i));

    std::vector<Bytes> blobs;
    blobs.reserve(count);
    auto start = Clock::now();
    // The bytes are moved out of the result, so no extra copy is timed, and the reserve above
    // keeps blobs from growing meanwhile.
    for (const auto& message : messages) blobs.push_back(std::move(*store.serialize(message.get())));
    const double writeSeconds = seconds(start);

    size_t totalBytes = 0;
    for (const auto& blob : blobs) totalBytes += blob.size();

    size_t readBack = 0;
    start = Clock::now();
    for (const auto& blob : blobs) {
        // Each object is released at the end of its round, so the read time includes freeing it.
        auto object = store.deserialize(blob);
        readBack += object != nullptr;
    }
    const double readSeconds = seconds(start);

    // Filling the vector with zeros touches its memory before the clock starts, which keeps
    // first-touch costs out of the copy.
    std::vector<uint8_t> sink(totalBytes);
    start = Clock::now();
    size_t offset = 0;
    for (const auto& blob : blobs) {
        std::memcpy(sink.data() + offset, blob.data(), blob.size());
        offset += blob.size();
    }
    const double copySeconds = seconds(start);

    // Checks that every blob gave an object; the contents are not compared.
    if (readBack != blobs.size()) {
        std::fprintf(stderr, "only %zu of %zu blobs read back\n", readBack, blobs.size());
        return 1;
    }
    std::printf("%d messages, %.1f bytes per object, %.2f GB/s memcpy (check byte %u)\n", count,
                static_cast<double>(totalBytes) / count, totalBytes / copySeconds / 1e9,
                sink.empty() ? 0u : sink[sink.size() / 2]);
    using benchsupport::report;
    // Both rates share the same count, so the ratio is copy time over write time: 0.005 lets
    // writing take up to 200 times as long as the copy.
    report({"schema.write_messages", count / writeSeconds, "objects/s", count / copySeconds, "memcpy of the bytes",
            benchsupport::ratioAtLeast(0.005)});
    report({"schema.read_messages", count / readSeconds, "objects/s", count / copySeconds, "memcpy of the bytes",
            benchsupport::ratioAtLeast(0.005)});
    return 0;
}
