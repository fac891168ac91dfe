// The database under a crash: a process inserting messages one by one is
// killed at random moments; every row it was told is committed must be there
// and the file must pass SQLite's integrity check.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "StoreFixture.h"

extern char** environ;

namespace storetest {
namespace {

// Runs the insert probe, kills it after `delay` and answers the row ids it reported.
std::vector<int64_t> insertUntilKilled(const StoreFolders& folders, std::chrono::milliseconds delay) {
    int output[2];
    if (::pipe(output) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const std::string data = folders.data().string(), secrets = folders.secretsFile().string(),
                      key = folders.keyFile().string();
    char* argv[] = {const_cast<char*>(STORE_INSERT_PROBE), const_cast<char*>(data.c_str()),
                    const_cast<char*>(secrets.c_str()), const_cast<char*>(key.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, STORE_INSERT_PROBE, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string text;
    char buffer[4096];
    if (spawned == 0) {
        // The kill falls during the inserts, not while the store opens.
        ssize_t got = ::read(output[0], buffer, sizeof buffer);
        if (got > 0) text.append(buffer, size_t(got));
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        while ((got = ::read(output[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
    }
    ::close(output[0]);
    // A line cut short by the kill was never reported whole.
    text.erase(text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1);
    std::vector<int64_t> rows;
    std::istringstream lines(text);
    for (int64_t row; lines >> row;) rows.push_back(row);
    return rows;
}

TEST_F(StoreTest, KilledDuringInsertsKeepsEveryCommittedRow) {
    store.reset();
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMs(5, 200);
    std::set<int64_t> committed;
    for (int round = 0; round < 20; ++round) {
        const auto rows = insertUntilKilled(folders, std::chrono::milliseconds(delayMs(random)));
        ASSERT_FALSE(rows.empty()) << "round " << round << ": the probe reported no insert";
        committed.insert(rows.begin(), rows.end());
    }

    store = openStore();
    std::set<int64_t> stored;
    store->connection().query("SELECT ID FROM MessagesTab", {}, [&](const lumoro::SqlRow& row) {
        stored.insert(row.integer(0));
        return true;
    });
    for (int64_t row : committed) EXPECT_TRUE(stored.count(row)) << "committed row " << row << " is gone";
    EXPECT_EQ(rawText("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(rawText("PRAGMA journal_mode"), "wal");
}

}  // namespace
}  // namespace storetest
