// Draws local message ids from the counter over a user-defaults file and
// prints them, one a line: `probe <defaults file> <count> [crash|secret]`. With
// "crash" it aborts after the last id, the way a crashing run ends; with
// "secret" it draws the ids of secret chats' local service messages.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chat/engine/LocalIdCounter.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    plat::UserDefaults defaults{std::string(argv[1])};
    const bool secret = argc > 3 && std::string(argv[3]) == "secret";
    lumoro::LocalIdCounter counter(defaults, lumoro::LocalIdCounter::kBlockSize,
                                   secret ? lumoro::LocalIdCounter::kSecretRange : lumoro::LocalIdCounter::kLocalRange);
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) std::printf("%d\n", counter.next());
    std::fflush(stdout);
    if (argc > 3 && std::string(argv[3]) == "crash") std::abort();
    return 0;
}
