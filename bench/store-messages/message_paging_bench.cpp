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

void measure(lumoro::sqlBase& store, const char* label) {
    double firstPage = microsecondsPer(50, [&](int) { store.getMessageGroup(kLocal, kRemote, 0, 30); });
    double deepPage = microsecondsPer(20, [&](int) { store.getMessageGroup(kLocal, kRemote, 100, 30); });
    double lastPage = microsecondsPer(10, [&](int) { store.getMessageGroup(kLocal, kRemote, kMessages / 30, 30); });
    double duplicate = microsecondsPer(50, [&](int i) { store.hasMessageWithLocalMsgId(std::to_string(kMessages + i)); });
    double found = microsecondsPer(50, [&](int i) { store.hasMessageWithLocalMsgId(std::to_string(i * 997)); });
    std::printf("%-16s first page %9.1f us | page 100 (offset 3,000) %9.1f us | last page (offset 99,990) %9.1f us | "
                "duplicate check: new id %9.1f us, stored id %9.1f us\n",
                label, firstPage, deepPage, lastPage, duplicate, found);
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
        measure(store, "without indexes");
    }
    {
        // Opening the store again creates the indexes.
        lumoro::sqlBase store(folder, lumoro::SecretStore::openFile(folder / "secrets.dat", folder / "secrets.key"));
        store.setUserid(1);
        store.connection().execSql("ANALYZE");
        measure(store, "with indexes");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
