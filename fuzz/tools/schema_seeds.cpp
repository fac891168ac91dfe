// Writes one blob per registered constructor into the folder given, each
// filled as the round-trip tests fill it: the seeds of the schema target.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "schema/RoundTripCases.h"
#include "schema/TLClassStore.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int written = 0;
    for (const auto& example : lumoro::cases::roundTripCases()) {
        lumoro::cases::Filler fill;
        auto blob = lumoro::TLClassStore::sharedManager().serialize(example.make(fill));
        if (!blob) continue;
        std::ofstream out(folder / (std::string(example.name) + ".bin"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(blob->data()), static_cast<std::streamsize>(blob->size()));
        ++written;
    }
    std::printf("%d schema seeds in %s\n", written, folder.c_str());
    return 0;
}
