// Single-row message inserts per second (each insert its own transaction, as
// messages arrive one at a time), with the rollback journal and full syncing
// the store used before, beside the write-ahead log it opens now. Both run
// in the same folder, on the same disk.
//
//   store_single_row_insert_bench [folder]   (default: a new folder under the current one)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "benchsupport/Report.h"
#include "platform/core/Log.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"

namespace {

constexpr double kSecondsEach = 3.0;

// Inserts messages for about kSecondsEach and answers the inserts per second.
double insertsPerSecond(lumoro::sqlBase& store) {
    store.setUserid(1);
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    int inserted = 0;
    while (elapsed < kSecondsEach) {
        const std::string content = R"({"message":{"msg_type":0,"local_msg_id":)" + std::to_string(inserted) + "}}";
        if (store.insertMessagesTab(0, "local-uuid", "remote-uuid", 0, 0, 3, 1700000000000 + inserted, "2002", "1001",
                                    content, std::nullopt, 1, "") <= 0) {
            std::fprintf(stderr, "insert failed\n");
            return 0;
        }
        ++inserted;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return inserted / elapsed;
}

double measure(const std::filesystem::path& folder, bool rollbackJournal) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    lumoro::sqlBase store(folder, lumoro::SecretStore::openFile(folder / "secrets.dat", folder / "secrets.key"));
    if (rollbackJournal) {
        store.connection().query("PRAGMA journal_mode = DELETE", {}, [](const lumoro::SqlRow&) { return false; });
        store.connection().execSql("PRAGMA synchronous = FULL");
    }
    return insertsPerSecond(store);
}

}  // namespace

int main(int argc, char** argv) {
    plat::log::setLevel(plat::log::Level::Error);
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1])
                 : std::filesystem::current_path() / ("store-insert-bench-" + std::to_string(::getpid()));
    const double before = measure(folder, true);
    const double after = measure(folder, false);
    std::filesystem::remove_all(folder);
    std::printf("single-row inserts: rollback journal, full sync %8.0f/s; write-ahead log, normal sync %8.0f/s "
                "(%.1fx)\n",
                before, after, before > 0 ? after / before : 0);
    benchsupport::report({"store.single_row_inserts", after, "rows/s", before,
                          "the rollback journal with full syncing", benchsupport::ratioAtLeast(10)});
    return 0;
}
