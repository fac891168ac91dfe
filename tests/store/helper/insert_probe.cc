// Inserts one message after another into the store and prints each new row
// id once its insert has returned, until it is killed (or its output closes).
//   insert_probe <data folder> <secrets file> <key file>

#include <cstdio>
#include <string>

#include "platform/core/Log.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: insert_probe <data folder> <secrets file> <key file>\n");
        return 2;
    }
    plat::log::setLevel(plat::log::Level::Error);
    lumoro::sqlBase store(argv[1], lumoro::SecretStore::openFile(argv[2], argv[3]));
    store.setUserid(1);
    for (int64_t i = 0;; ++i) {
        const std::string content = R"({"message":{"msg_type":0,"local_msg_id":)" + std::to_string(i) + "}}";
        const int32_t row = store.insertMessagesTab(0, "local-uuid", "remote-uuid", 0, 0, 3, 1700000000000 + i, "2002",
                                                    "1001", content, std::nullopt, 1, "");
        if (row <= 0) return 1;
        if (std::printf("%d\n", row) < 0 || std::fflush(stdout) != 0) return 0;
    }
}
