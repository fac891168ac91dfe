/*
 * Gives the file-store tests a client, a store that answers it, and the means to compare their
 * files. SetUp() writes the service's settings to the user defaults, then points the client at the
 * service and at a temporary folder. A test puts a file in place, starts a transfer with
 * recordInto(), pumps until the outcome is called, and compares bytes. The encrypted() helper
 * gives the bytes the store should hold, made with the client's own key rule.
 */
#pragma once
// The loopback test service as the organisation's cloud file store, and a
// client pointed at it whose numbered local folders lie in a fresh folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "foundation/AesHelpers.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/UserDefaults.h"
#include "service/HttpClient.h"
#include "store/CardFolders.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace media_test {

// A file that cannot be opened reads as an empty string, so a test that expects empty content must
// check existence separately.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary and closes at the end of its statement, so the bytes are written out
// when this returns.
inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Seeded by the count, so a given size gives the same bytes in each run.
inline std::string randomBytes(size_t count) {
    std::mt19937 generator(static_cast<unsigned>(count) * 7919u);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// What a completion reported.
struct Outcome {
    bool called = false;
    plat::Value reply;
    std::optional<lumoro::FileStoreError> error;
};

class FileStoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const plat::Value settings = organisation.settings();
        for (const auto& [key, value] : settings.items())
            plat::UserDefaults::standard().set(key, value);
        // The first placeholder takes the bucket, the second the folder and name.
        client.setMUrlRoot(service.url("/%@/%@"));
        client.setFolderOfKind([this](int kind) { return folders.path() / lumoro::card_folders::folderNameForKind(kind); });
    }

    // Holds the outcome by reference, so the outcome must live until the completion has run.
    lumoro::qorbUtils::Completion recordInto(Outcome& outcome) {
        return [&outcome](const plat::Value& reply, const std::optional<lumoro::FileStoreError>& error) {
            outcome.called = true;
            outcome.reply = reply;
            outcome.error = error;
        };
    }

    // Uses the same folder rule as the client was given in SetUp(), so both mean the same file.
    std::filesystem::path localFile(int kind, const std::string& name) const {
        return folders.path() / lumoro::card_folders::folderNameForKind(kind) / name;
    }

    static std::string encrypted(const std::string& plain, const std::string& name, const std::string& owner) {
        std::string key = lumoro::qorbUtils::fileKey(name, owner);
        auto sealed = lumoro::encryptedDataUsingAESKey1(lumoro::ByteBuffer(plain.begin(), plain.end()),
                                                        lumoro::ByteBuffer(key.begin(), key.end()));
        return std::string(sealed->begin(), sealed->end());
    }

    // Declaration order matters: the organisation is built on the service, and the client on the
    // HTTP client above it.
    testsupport::TestService service{testsupport::TestService::Scheme::Http};
    testsupport::OrganisationService organisation{service, {{"alice", "pw", "1001"}}, {}};
    testsupport::TempDir folders;
    lumoro::HttpClient http;
    lumoro::qorbUtils client{http};
};

}  // namespace media_test
