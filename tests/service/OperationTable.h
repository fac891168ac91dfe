#pragma once
// A golden table of operations: each row starts one operation and names the
// method, decoded path, query or body and authorisation that must reach the
// loopback service.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ServiceTestSupport.h"

namespace servicetest {

enum class Auth { Token, Account };

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct OperationRow {
    std::string name;
    std::function<void(lumoro::lumRestfulAPI&, lumoro::RestCallback)> start;
    std::string method;
    std::string path;
    // The body exactly as sent (empty: no body).
    std::string body;
    // The decoded query pairs, compared without regard to order.
    Pairs query;
    Auth auth = Auth::Token;
};

inline constexpr const char* kTableToken = "table-token-7";

class OperationTableTest : public ServiceTest {
protected:
    OperationTableTest() {
        service.handleOthers([](const testsupport::RecordedRequest&) {
            return testsupport::Reply::json({{"status", "ok"}});
        });
        api.setMToken(kTableToken);
        api.setMTokenType("Bearer");
    }

    void check(const std::vector<OperationRow>& rows) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            service.clearRequests();
            auto outcome = run([&](auto cb) { row.start(api, cb); });
            EXPECT_EQ(outcome.reply["status"], "ok");
            auto requests = service.requests();
            ASSERT_EQ(requests.size(), 1u);
            const auto& request = requests.front();
            EXPECT_EQ(request.method, row.method);
            EXPECT_EQ(request.path, row.path);
            EXPECT_EQ(request.body, row.body);
            Pairs query = request.queryPairs(), expected = row.query;
            std::sort(query.begin(), query.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(query, expected);
            auto authorization = request.header("Authorization").value_or("");
            if (row.auth == Auth::Token) EXPECT_EQ(authorization, std::string("Bearer ") + kTableToken);
            else EXPECT_EQ(authorization.rfind("Basic ", 0), 0u) << authorization;
        }
    }
};

}  // namespace servicetest
