#pragma once
// A store over a private folder with the encrypted-file secret store, laid out
// as the application lays it out under a HOME of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "testsupport/TestEnvironment.h"

namespace storetest {

struct StoreFolders {
    std::filesystem::path home;
    std::filesystem::path data() const { return home / ".local/share"; }
    std::filesystem::path config() const { return home / ".config"; }
    std::filesystem::path appData() const { return data() / "Lumoro Phone"; }
    std::filesystem::path database() const { return appData() / "lumoro_mac.db"; }
    std::filesystem::path secretsFile() const { return appData() / "secrets.dat"; }
    std::filesystem::path keyFile() const { return config() / "Lumoro Phone" / "secrets.key"; }
    // The environment a child process needs to find the same files.
    std::string environment() const {
        return "env -u DBUS_SESSION_BUS_ADDRESS HOME='" + home.string() + "' XDG_DATA_HOME='" + data().string() +
               "' XDG_CONFIG_HOME='" + config().string() + "' ";
    }
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders.home = temp.path();
        std::filesystem::create_directories(folders.data());
        std::filesystem::create_directories(folders.config());
        store = openStore();
    }

    std::unique_ptr<lumoro::sqlBase> openStore() {
        return std::make_unique<lumoro::sqlBase>(
            folders.data(), lumoro::SecretStore::openFile(folders.secretsFile(), folders.keyFile()));
    }

    // Counts rows with a raw statement, bypassing the store's readers.
    int64_t count(const std::string& sql, const lumoro::SqlBinds& binds = {}) {
        return store->connection().queryInteger(sql, binds);
    }
    std::string rawText(const std::string& sql, const lumoro::SqlBinds& binds = {}) {
        std::string text = "<no row>";
        store->connection().query(sql, binds, [&](const lumoro::SqlRow& row) {
            text = row.text(0);
            return false;
        });
        return text;
    }

    testsupport::TempDir temp;
    StoreFolders folders;
    std::unique_ptr<lumoro::sqlBase> store;
};

}  // namespace storetest
