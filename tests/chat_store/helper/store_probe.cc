// A second run over a test's folders: `probe <root> <account> <what>` with
// what = "write-task" (stores task 7 reading user 42's history),
// "read-record" (prints the key state of secret chat 9 as JSON, or "none").
#include <cstdio>
#include <cstring>
#include <string>

#include "chat/store/Storage.h"
#include "platform/core/PlainMainLoop.h"
#include "store/SecretStore.h"

// Opens a second store over the folders of a running test, does the one job named by the third
// argument and reports through its exit status. 0 means done, 1 that the store gave no result, 2
// that the arguments were wrong. It has its own defaults file but opens the secrets under the
// given root, which sealed records need.
int main(int argc, char** argv) {
    if (argc < 4) return 2;
    plat::PlainMainLoop loop;
    const std::filesystem::path root = argv[1];
    const std::string account = argv[2];
    plat::UserDefaults defaults(root / "probe-defaults.json");
    lumoro::StorageSettings settings;
    settings.databaseFolder = root / "database";
    settings.accountId = [account] { return account; };
    settings.defaults = &defaults;
    auto secrets = lumoro::SecretStore::openFile(root / "secrets.dat", root / "secrets.key");
    settings.secrets = [secrets] { return secrets; };
    lumoro::Storage store(settings);

    const std::string what = argv[3];
    if (what == "write-task") {
        lumoro::StoredTask task;
        task.taskId = 7;
        task.params["peer"] = lumoro::TL_peerUser::create(42);
        store.insertTask(task);
        bool done = false;
        // Reading the tasks back serves as the signal that the insert before it has been handled;
        // leaving earlier could lose the task.
        store.selectTasks([&](std::vector<lumoro::StoredTask>) { done = true; });
        return loop.runUntil([&] { return done; }, 10) ? 0 : 1;
    }
    if (what == "read-record") {
        auto yap = store.yapStore();
        if (!yap) return 1;
        std::optional<plat::Value> record;
        yap->readWithBlock([&](lumoro::KeyValueTransaction& transaction) {
            record = transaction.objectForKey("9", lumoro::KeyValueStore::kEncryptedParamsCollection);
        });
        // A missing record also exits with 0, so the caller has to compare the text.
        std::printf("%s\n", record ? record->dump().c_str() : "none");
        return 0;
    }
    return 2;
}
