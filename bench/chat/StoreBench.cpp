// Figures of the chat store, over 100,000 stored messages of which 10,000
// are in one conversation:
//  - pages of 50 and of 10,000 messages of that conversation by id (call to
//    completion on the main queue) and by date (the waiting read), p50 and
//    p99, each beside the same SELECT and decoding run on the SQLite C API
//    over the same file in the same run; by id also beside that read run on
//    a bare thread of its own and its list handed to the main loop, which
//    pays what any read off the main thread pays outside our code (waking
//    that thread and the main loop, and the first touch of the memory that
//    thread's allocator arena takes for the list); the pages of 10,000 are
//    taken twice, first with the threads where the scheduler puts them and
//    the heaps as glibc trims them (p99s watched), then with the main
//    thread, the store's queue and the bare thread kept on one CPU, after a
//    round that is not timed (p99s held); the allocator runs as the
//    application's does, with glibc's own thresholds;
//  - storing 1,000 messages in one call (one transaction), on tmpfs when
//    /dev/shm is there, beside the same inserts in one transaction on the
//    SQLite C API.
// `chat_store_bench [rounds]`.
#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "chat/engine/ChatEngine.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/PeerExtensions.h"
#include "benchsupport/BareThread.h"
#include "benchsupport/Report.h"
#include "chat/store/Storage.h"
#include "platform/core/PlainMainLoop.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kMessages = 100000;
constexpr int kInConversation = 10000;
constexpr int32_t kPeer = 5;
constexpr int32_t kNow = 1700000000;
constexpr int32_t kFirstDate = kNow - kMessages;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, int percent) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

// Keeps the calling thread on that CPU alone.
void keepOnCpu(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

void report(const std::string& name, double value, const char* unit, double reference,
            benchsupport::Target target) {
    benchsupport::report({"chat_store." + name, value, unit, reference, "the same SELECT and decoding on the SQLite C API",
                          std::move(target)});
}

// Message i: every tenth is in the measured conversation, the others spread
// over 900 more; ids and dates grow together.
std::shared_ptr<TL_localMessage> messageNumber(int i) {
    const int32_t peer = i % 10 == 0 ? kPeer : 100 + i % 900;
    return TL_localMessage::create(i + 1, peer, TL_peerUser::create(peer), false, i % 3 == 0, kFirstDate + i,
                                   "a message of ordinary length, number " + std::to_string(i),
                                   TL_messageMediaEmpty::create(), i + 1, 1000000 + i, 2);
}

// The reference: one statement prepared, bound, stepped and its blobs decoded
// on the plain C API, as the store's read does it.
class PlainReader {
public:
    explicit PlainReader(const std::filesystem::path& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~PlainReader() { sqlite3_close_v2(db_); }

    size_t page(const char* sql, const std::vector<int64_t>& binds) { return read(sql, binds).size(); }

    std::vector<std::shared_ptr<TL_localMessage>> read(const char* sql, const std::vector<int64_t>& binds) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        for (size_t at = 0; at < binds.size(); ++at) sqlite3_bind_int64(statement, static_cast<int>(at + 1), binds[at]);
        std::vector<std::shared_ptr<TL_localMessage>> messages;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, 0));
            std::span<const uint8_t> blob(bytes, static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
            auto message = std::dynamic_pointer_cast<TL_localMessage>(TLClassStore::sharedManager().deserialize(blob));
            if (!message) continue;
            message->unread = sqlite3_column_int(statement, 1) != 0;
            messages.push_back(std::move(message));
        }
        sqlite3_finalize(statement);
        return messages;
    }

    sqlite3* db_ = nullptr;
};

// The plain read on a bare thread of its own, its list posted to the main
// loop and dropped there, as the store's answer is.
class PlainReadThread {
public:
    PlainReadThread(const std::filesystem::path& file, plat::PlainMainLoop& loop) : reader_(file), loop_(loop) {}

    // Runs a task on the thread, waiting for it.
    void runAndWait(std::function<void()> task) {
        std::promise<void> ran;
        thread_.post([&] {
            task();
            ran.set_value();
        });
        ran.get_future().wait();
    }

    void page(const char* sql, std::vector<int64_t> binds, std::function<void(size_t)> done) {
        thread_.post([this, sql, binds = std::move(binds), done = std::move(done)] {
            loop_.post([done, messages = reader_.read(sql, binds)] { done(messages.size()); });
        });
    }

private:
    PlainReader reader_;
    plat::PlainMainLoop& loop_;
    benchsupport::BareThread thread_;  // last: stops before the reader goes
};

constexpr const char* kByIdOlder =
    "select serialized, unread, n_id from messages where destruct_time > ? and peer_id = ? and n_id < ? and "
    "(filter_mask & ?) > 0 order by date desc limit ?";
constexpr const char* kByDateOlder =
    "select serialized, unread, n_id from messages where destruct_time > ? and peer_id = ? and date <= ? and "
    "(filter_mask & ?) > 0 order by date desc limit ?";

struct Figures {
    std::vector<double> store, plain, plainOnThread;
    long storeFaults = 0, plainFaults = 0, plainOnThreadFaults = 0;  // over all rounds
};

long faultsSoFar() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Times one read, counting the page faults the process took meanwhile.
template <typename Read>
void timed(std::vector<double>& times, long& faults, Read read) {
    const long before = faultsSoFar();
    const auto start = Clock::now();
    read();
    times.push_back(millisecondsSince(start));
    faults += faultsSoFar() - before;
}

// Whether the p99s are held to their targets or only watched.
enum class Watched { none, p99 };

// p50 within 1.3 times the plain reader's; p99 the same, or under a bound of its own.
void reportPair(const std::string& name, const Figures& figures, std::optional<double> p99Below,
                Watched watched = Watched::none) {
    report(name + "_p50", percentile(figures.store, 50), "ms", percentile(figures.plain, 50),
           benchsupport::ratioAtMost(1.3));
    benchsupport::Target p99 = p99Below ? benchsupport::valueBelow(*p99Below) : benchsupport::ratioAtMost(1.3);
    report(name + "_p99", percentile(figures.store, 99), "ms", percentile(figures.plain, 99),
           watched == Watched::p99 ? benchsupport::Target{} : std::move(p99));
}

// By id the answer comes through the main loop from the store's thread: the
// ratios are held beside the plain read doing that trip too; beside the read
// on the main thread they are watched (p99 of the small page keeps its bound).
void reportById(const std::string& name, const Figures& figures, std::optional<double> p99Below,
                Watched watched = Watched::none) {
    const char* onThread = "the same SELECT and decoding on the SQLite C API on a thread, answered through the main loop";
    benchsupport::report({"chat_store." + name + "_p50", percentile(figures.store, 50), "ms",
                          percentile(figures.plain, 50), "the same SELECT and decoding on the SQLite C API", {}});
    benchsupport::report({"chat_store." + name + "_p99", percentile(figures.store, 99), "ms",
                          percentile(figures.plain, 99), "the same SELECT and decoding on the SQLite C API",
                          p99Below ? benchsupport::valueBelow(*p99Below) : benchsupport::Target{}});
    benchsupport::report({"chat_store." + name + "_beside_thread_p50", percentile(figures.store, 50), "ms",
                          percentile(figures.plainOnThread, 50), onThread, benchsupport::ratioAtMost(1.3)});
    benchsupport::report({"chat_store." + name + "_beside_thread_p99", percentile(figures.store, 99), "ms",
                          percentile(figures.plainOnThread, 99), onThread,
                          p99Below || watched == Watched::p99 ? benchsupport::Target{} : benchsupport::ratioAtMost(1.3)});
}

struct PageFigures {
    Figures byId, byDate;
};

// The five reads of a page, each timed into its figures, in turns: each
// goes first every other round, so neither reads pages the other has just
// warmed.
class PageRounds {
public:
    PageRounds(Storage& store, plat::PlainMainLoop& loop, const std::filesystem::path& file)
        : store_(store), loop_(loop), plain_(file), plainThread_(file, loop) {
        sched_getaffinity(0, sizeof mainCpus_, &mainCpus_);
    }
    // The main thread back on the CPUs it had, for what is measured next.
    ~PageRounds() { sched_setaffinity(0, sizeof mainCpus_, &mainCpus_); }
    PageRounds(const PageRounds&) = delete;
    PageRounds& operator=(const PageRounds&) = delete;

    // `count` rounds of pages of `limit`, after `warmUps` rounds of the same
    // reads that are not timed.
    PageFigures measure(int limit, int count, int warmUps) {
        PageFigures untimed, figures;
        for (int round = -warmUps; round < count; ++round) readRound(limit, round, round < 0 ? untimed : figures);
        return figures;
    }

    // The main thread, the store's queue and the plain reader's thread
    // from now on all on one CPU, the one the main thread is on.
    void keepReadersOnOneCpu() {
        const int cpu = sched_getcpu();
        keepOnCpu(cpu);
        plainThread_.runAndWait([cpu] { keepOnCpu(cpu); });
        store_.queue()->inDatabase([cpu](SqlConnection&) { keepOnCpu(cpu); });
        store_.queue()->inDatabaseWithDealocing([](SqlConnection&) {});
    }

private:
    void readRound(int limit, int round, PageFigures& figures) {
        // The newest page for the large one; anywhere in the conversation for the small one.
        const int32_t maxId = limit == 50 ? static_cast<int32_t>(random_() % kMessages) + 1 : kMessages + 1;
        const int32_t maxDate = kFirstDate + maxId - 1;
        auto& byId = figures.byId;
        auto& byDate = figures.byDate;
        size_t rows = 0;
        auto storeById = [&] {
            timed(byId.store, byId.storeFaults, [&] {
                bool done = false;
                store_.messages(*peer_, maxId, limit, true, 2, [&](MessageList page) {
                    rows += page.size();
                    done = true;
                });
                loop_.runUntil([&] { return done; }, 60);
            });
        };
        auto plainById = [&] {
            timed(byId.plain, byId.plainFaults, [&] { rows += plain_.page(kByIdOlder, {kNow, kPeer, maxId, 2, limit}); });
        };
        auto plainOnThreadById = [&] {
            timed(byId.plainOnThread, byId.plainOnThreadFaults, [&] {
                bool done = false;
                plainThread_.page(kByIdOlder, {kNow, kPeer, maxId, 2, limit}, [&](size_t page) {
                    rows += page;
                    done = true;
                });
                loop_.runUntil([&] { return done; }, 60);
            });
        };
        auto storeByDate = [&] {
            timed(byDate.store, byDate.storeFaults, [&] {
                store_.loadMessages(kPeer, 0, limit, true, maxDate, 2, [&](MessageList page) { rows += page.size(); });
            });
        };
        auto plainByDate = [&] {
            timed(byDate.plain, byDate.plainFaults,
                  [&] { rows += plain_.page(kByDateOlder, {kNow, kPeer, maxDate, 2, limit}); });
        };
        if (round % 2) {
            storeById(), plainOnThreadById(), plainById(), storeByDate(), plainByDate();
        } else {
            plainById(), plainOnThreadById(), storeById(), plainByDate(), storeByDate();
        }
        if (rows == 0) std::fprintf(stderr, "empty pages at %d\n", maxId);
    }

    Storage& store_;
    plat::PlainMainLoop& loop_;
    cpu_set_t mainCpus_{};
    PlainReader plain_;
    PlainReadThread plainThread_;
    std::mt19937 random_{7};
    std::shared_ptr<TL_peerUser> peer_ = TL_peerUser::create(kPeer);
};

// For people reading the log: where the page faults of the large pages fell.
void printFaults(const char* how, const PageFigures& figures) {
    std::printf("pages of 10,000, %s: page faults over the rounds: store by id %ld, plain on a thread %ld, plain by "
                "id %ld, store by date %ld, plain by date %ld\n",
                how, figures.byId.storeFaults, figures.byId.plainOnThreadFaults, figures.byId.plainFaults,
                figures.byDate.storeFaults, figures.byDate.plainFaults);
}

// The p99s of the large page are held to their targets with the readers on
// one CPU, after a round that is not timed: the build machine's CPUs run the
// same work at speeds up to 1.5 times apart, changing from one moment to the
// next, so with the threads where the scheduler puts them the p99 of 20
// rounds told which thread sat on the slower CPU (docs/bench.md). Taken that
// way first, as they were, they stay printed, their p99s watched. The heaps
// are trimmed as glibc trims the application's in both: the bench sets no
// allocator thresholds of its own.
void measurePages(Storage& store, plat::PlainMainLoop& loop, const std::filesystem::path& file, int rounds) {
    PageRounds pages(store, loop, file);
    auto small = pages.measure(50, rounds, 0);
    reportById("page50_by_id", small.byId, 5);
    reportPair("page50_by_date", small.byDate, 5);
    const int count = std::max(5, rounds / 20);
    auto asScheduled = pages.measure(kInConversation, count, 0);
    printFaults("threads as scheduled", asScheduled);
    reportById("page10000_as_scheduled_by_id", asScheduled.byId, std::nullopt, Watched::p99);
    reportPair("page10000_as_scheduled_by_date", asScheduled.byDate, std::nullopt, Watched::p99);
    pages.keepReadersOnOneCpu();
    auto held = pages.measure(kInConversation, count, 1);
    printFaults("readers on one CPU", held);
    reportById("page10000_by_id", held.byId, std::nullopt);
    reportPair("page10000_by_date", held.byDate, std::nullopt);
}

// 1,000 messages in one call of the store, beside the same rows written in
// one transaction with prepared statements on the C API.
void measureStoring(const std::filesystem::path& folder) {
    plat::UserDefaults defaults(folder / "defaults.json");
    StorageSettings settings;
    settings.databaseFolder = folder / "database";
    settings.accountId = [] { return std::string("1"); };
    settings.defaults = &defaults;
    Storage store(settings);
    MessageList batch;
    for (int i = 0; i < 1000; ++i) batch.push_back(messageNumber(i));
    std::vector<double> storeTimes, plainTimes;
    for (int round = 0; round < 10; ++round) {
        auto start = Clock::now();
        store.insertMessages(batch, nullptr);
        store.queue()->inDatabaseWithDealocing([](SqlConnection&) {});
        storeTimes.push_back(millisecondsSince(start));
    }
    PlainReader plain(folder / "database" / "1" / "t70");
    for (int round = 0; round < 10; ++round) {
        auto start = Clock::now();
        sqlite3_exec(plain.db_, "begin exclusive", nullptr, nullptr, nullptr);
        sqlite3_stmt* drop = nullptr;
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(plain.db_, "delete from messages where n_id = ?", -1, &drop, nullptr);
        sqlite3_prepare_v2(plain.db_,
                           "insert or replace into messages (n_id,date,from_id,unread,n_out,peer_id,serialized, "
                           "destruct_time, message_text, filter_mask,fake_id,dstate,random_id) values "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &insert, nullptr);
        for (const auto& message : batch) {
            sqlite3_bind_int64(drop, 1, message->fakeId);
            sqlite3_step(drop);
            sqlite3_reset(drop);
            auto blob = *TLClassStore::sharedManager().serialize(message.get(), false);
            const int64_t values[] = {message->n_id, message->date, message->from_id, message->unread, message->n_out,
                                      peer_id(*message)};
            for (int at = 0; at < 6; ++at) sqlite3_bind_int64(insert, at + 1, values[at]);
            sqlite3_bind_blob(insert, 7, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 8, Storage::kNoDestructTime);
            sqlite3_bind_text(insert, 9, message->message.data(), static_cast<int>(message->message.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 10, filterType(*message));
            sqlite3_bind_int64(insert, 11, message->fakeId);
            sqlite3_bind_int64(insert, 12, message->dstate);
            sqlite3_bind_int64(insert, 13, message->randomId);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(drop);
        sqlite3_finalize(insert);
        sqlite3_exec(plain.db_, "commit", nullptr, nullptr, nullptr);
        plainTimes.push_back(millisecondsSince(start));
    }
    benchsupport::report({"chat_store.insert_1000_p50", percentile(storeTimes, 50), "ms", percentile(plainTimes, 50),
                          "the same inserts in one transaction on the SQLite C API", benchsupport::valueBelow(50)});
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(20, std::atoi(argv[1])) : 400;
    plat::PlainMainLoop loop;
    ChatEngine::setClock([] { return kNow; });
    const auto base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                          : std::filesystem::temp_directory_path();
    const auto folder = base / ("chat-store-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        plat::UserDefaults defaults(folder / "defaults.json");
        StorageSettings settings;
        settings.databaseFolder = folder / "database";
        settings.accountId = [] { return std::string("1001"); };
        settings.defaults = &defaults;
        Storage store(settings);
        for (int first = 0; first < kMessages; first += 5000) {
            MessageList batch;
            for (int i = first; i < first + 5000; ++i) batch.push_back(messageNumber(i));
            store.insertMessages(batch, nullptr);
        }
        store.queue()->inDatabaseWithDealocing([](SqlConnection& db) { db.execSql("ANALYZE"); });
        std::printf("%d messages stored, %d in the measured conversation\n", kMessages, kInConversation);
        measurePages(store, loop, folder / "database" / "1001" / "t70", rounds);
    }
    measureStoring(folder / "insert");
    std::filesystem::remove_all(folder);
    return 0;
}
