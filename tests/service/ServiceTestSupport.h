/*
 * A test built on ServiceTest finds the service, the settings and the client's root addresses
 * ready before its body runs; HttpsServiceTest changes just the scheme. Calls go through run(),
 * which lends the client a callback from an Outcome, pumps the main queue until it fires and then
 * listens a little longer for a second call. The test thread has to do this pumping itself,
 * because completions are delivered there.
 */
#pragma once
// Shared set-up of the service-client tests: a loopback test service, the
// settings pointed at it, a fresh client, and a recorder for completions.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/core/MainQueue.h"
#include "platform/core/StandardFolders.h"
#include "platform/core/UserDefaults.h"
#include "service/FileStoreRoot.h"
#include "service/LocalFolderSet.h"
#include "service/ServiceSettings.h"
#include "service/lumRestfulAPI.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace servicetest {

inline constexpr const char* kAccountUser = "svc-account";
inline constexpr const char* kAccountPassword = "Acc0unt-Pa55word";

// Records every call of one completion block.
struct Outcome {
    int calls = 0;
    // Starts true and is combined with each call, so one call off the main thread leaves it false
    // whatever follows.
    bool onMainThread = true;
    plat::Value reply;
    std::optional<lumoro::RestError> error;

    // The callback keeps a pointer to this object, so the Outcome has to stay alive and in place
    // until its last call.
    lumoro::RestCallback callback() {
        return [this](const plat::Value& r, const std::optional<lumoro::RestError>& e) {
            ++calls;
            onMainThread = onMainThread && plat::isMainThread();
            reply = r;
            error = e;
        };
    }
    // Gives false when the time runs out and reports no failure itself; the caller has to check.
    bool wait(double seconds = 10.0) {
        return testsupport::pumpUntil([this] { return calls > 0; }, seconds);
    }
};

// The numbered local folders, inside a temporary folder.
class TempFolderSet : public lumoro::LocalFolderSet {
public:
    explicit TempFolderSet(std::filesystem::path root) : root_(std::move(root)) {
        std::filesystem::create_directories(root_ / "domaincontroller");
        std::filesystem::create_directories(root_ / "voicemail");
    }
    std::filesystem::path folderPathForFileType(int kind) const override {
        if (kind == kDomainController) return root_ / "domaincontroller";
        if (kind == kVoicemail) return root_ / "voicemail";
        // A kind without a folder here gives an empty path.
        return {};
    }

private:
    std::filesystem::path root_;
};

class RecordingFileStore : public lumoro::FileStoreRoot {
public:
    void setMUrlRoot(const std::string& root) override {
        ++calls;
        // The parameter hides the member of the same name, hence the explicit "this".
        this->root = root;
    }
    int calls = 0;
    std::string root;
};

// Points the built-in settings at the given services.
inline void useService(const testsupport::TestService& service) {
    // These defaults are shared by the whole process and outlast a fixture. Writing all six values
    // for each test keeps a change made by one, such as the certificate file, from reaching the
    // next.
    auto& defaults = plat::UserDefaults::standard();
    defaults.set(lumoro::settings::kDataCenterRoot, service.url("/api/"));
    defaults.set(lumoro::settings::kServiceAccountUser, kAccountUser);
    defaults.set(lumoro::settings::kServiceAccountPassword, kAccountPassword);
    defaults.set(lumoro::settings::kPbxWebRoot, service.url("/pbx/"));
    defaults.set(lumoro::settings::kStatusServiceRoot, service.url("/status/v1.4/quibcc/"));
    defaults.set(lumoro::settings::kCaFile, service.caFile().string());
}

class ServiceTest : public ::testing::Test {
protected:
    explicit ServiceTest(testsupport::TestService::Scheme scheme = testsupport::TestService::Scheme::Http)
        : service(scheme), folders(temp.path()) {
        useService(service);
        api.setLocalFolders(&folders);
        api.setFileStore(&fileStore);
        api.setMUrlRoot(service.url("/restapi/"));
        api.setMWebRoot(service.url("/php/"));
        api.setMNewWebRoot(service.url("/new/"));
        api.setMDownloadUrlRoot(service.url("/web/"));
        api.setMUim(service.hostAndPort());
    }

    // Runs one request to completion and answers what its block received.
    template <typename Start>
    Outcome run(Start start) {
        Outcome outcome;
        start(outcome.callback());
        // An EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
        // function that returns one. After a timeout the caller still gets an Outcome, with no
        // calls counted.
        EXPECT_TRUE(outcome.wait()) << "the completion block never ran";
        testsupport::pumpFor(0.05);  // a second call would show up here
        EXPECT_EQ(outcome.calls, 1);
        return outcome;
    }

    // The order of these members matters. The folders are built from the temporary directory,
    // which therefore comes first, and the client comes last so that it is destroyed before the
    // folders and file store it points to.
    testsupport::TestService service;
    testsupport::TempDir temp;
    TempFolderSet folders;
    RecordingFileStore fileStore;
    lumoro::lumRestfulAPI api;
};

class HttpsServiceTest : public ServiceTest {
protected:
    HttpsServiceTest() : ServiceTest(testsupport::TestService::Scheme::Https) {}
};

}  // namespace servicetest
