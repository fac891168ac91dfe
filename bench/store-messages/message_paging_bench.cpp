// Paging a conversation of 100,000 messages and the duplicate check on
// receipt against 100,000 stored ones, without and with the store's indexes.
// Prints the figures; run by hand.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/Value.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"

namespace {

constexpr int kMessages = 100000;
constexpr const char* kLocal = "11111111-aaaa-bbbb-cccc-000000000001";
constexpr const char* kRemote = "22222222-aaaa-bbbb-cccc-000000000002";

template <class Work>
double microsecondsPer(int rounds, Work work) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) work(i);
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

// `scroll`: also read every page in turn (without the indexes that alone
// would take minutes, each page walking the table).
void measure(lumoro::sqlBase& store, const char* label, bool scroll) {
    constexpr int kLastBatch = kMessages / 30;
    auto page = [&](int batch) { store.getMessageGroup(kLocal, kRemote, batch, 30); };
    double firstPage = microsecondsPer(50, [&](int) { page(0); });
    // A page asked for out of turn: it has to count past every newer row.
    double jumpDeep = microsecondsPer(20, [&](int) { page(100); });
    double jumpLast = microsecondsPer(10, [&](int) { page(kLastBatch); });
    // The conversation screen's way: pages 0, 1, 2 ... in turn, each
    // starting where the one before ended.
    double scrolled = scroll ? microsecondsPer(kLastBatch + 1, [&](int batch) { page(batch); }) : 0;
    double againLast = scroll ? microsecondsPer(10, [&](int) { page(kLastBatch); }) : 0;
    double duplicate = microsecondsPer(50, [&](int i) { store.hasMessageWithLocalMsgId(std::to_string(kMessages + i)); });
    double found = microsecondsPer(50, [&](int i) { store.hasMessageWithLocalMsgId(std::to_string(i * 997)); });
    std::printf("%s\n  first page %9.1f us\n"
                "  asked out of turn: page 100 (offset 3,000) %9.1f us, last page (offset 99,990) %9.1f us\n",
                label, firstPage, jumpDeep, jumpLast);
    if (scroll) {
        std::printf("  scrolled in turn: %9.1f us per page over all %d pages, last page read again %9.1f us\n",
                    scrolled, kLastBatch + 1, againLast);
    }
    std::printf("  duplicate check: new id %9.1f us, stored id %9.1f us\n", duplicate, found);
}

}  // namespace

int main() {
    auto folder = std::filesystem::temp_directory_path() / ("store-messages-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        lumoro::sqlBase store(folder, lumoro::SecretStore::openFile(folder / "secrets.dat", folder / "secrets.key"));
        store.setUserid(1);
        auto& connection = store.connection();
        {
            auto guard = connection.lock();
            connection.execSql("BEGIN");
            for (int i = 0; i < kMessages; ++i) {
                plat::Value message = {{"message",
                                        {{"msg_type", 0}, {"local_msg_id", i}, {"create_time", 1700000000000 + i},
                                         {"content", "hello number " + std::to_string(i)}}}};
                connection.insert(
                    "INSERT INTO MessagesTab (UserId, Local_UUID, Remote_UUID, Message_Id, Message_Type, Has_Read, "
                    "Message_State, Create_Time, Partner_Contact, Current_Call_ID, Message_Content, Attachment_Name, "
                    "Sip_Result_Code, Sip_Result_Text) VALUES (1, ?, ?, 0, 0, 1, 3, ?, '2002', '1001', ?, '', 1, '')",
                    {std::string(kLocal), std::string(kRemote), int64_t{1700000000000 + i}, message.dump()});
            }
            connection.execSql("COMMIT");
        }
        std::printf("%d messages in one conversation\n", kMessages);
        connection.execSql("DROP INDEX MessagesTab_Conversation");
        connection.execSql("DROP INDEX MessagesTab_LocalMsgId");
        connection.execSql("ANALYZE");
        measure(store, "without indexes", false);
    }
    {
        // Opening the store again creates the indexes.
        lumoro::sqlBase store(folder, lumoro::SecretStore::openFile(folder / "secrets.dat", folder / "secrets.key"));
        store.setUserid(1);
        store.connection().execSql("ANALYZE");
        measure(store, "with indexes", true);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
