// Opens the store the way the application does (HOME and XDG folders from the
// environment) and saves or reads an account password.
//   secret_probe wait-secret-service   waits up to 10 s for an unlocked Secret Service
//   secret_probe save <password>       saves an account; prints "backend=<name> id=<row>"
//   secret_probe read                  prints the newest account's password

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/core/Log.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"

int main(int argc, char** argv) {
    plat::log::setLevel(plat::log::Level::Error);
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "wait-secret-service") {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (lumoro::SecretStore::openSecretService()) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 3;
    }
    auto& store = lumoro::sqlBase::shareMyDdataBase();
    if (command == "save" && argc > 2) {
        lumoro::lumUserInfo info;
        info.userName = "probe";
        info.phoneNumber = "1001";
        info.userPassword = argv[2];
        info.userLoginTime = lumoro::sqlBase::getCurrentTime();
        int32_t id = store.saveUserInfo(info);
        std::printf("backend=%s id=%d\n", store.secrets().backendName().c_str(), id);
        return id > 0 ? 0 : 1;
    }
    if (command == "read") {
        auto info = store.getLastLoginUserInfo();
        if (!info) return 1;
        std::printf("%s\n", info->userPassword.c_str());
        return 0;
    }
    std::fprintf(stderr, "usage: secret_probe wait-secret-service | save <password> | read\n");
    return 2;
}
