// Multipart file parts whose body is made in pieces as it goes out: the
// pieces arrive whole and in order, and a body that fails or ends before
// its announced size ends the request with an error, answered once.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "service/HttpClient.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace {

using lumoro::HttpBodyStream;

// A body of `size` bytes whose reader gives at most `piece` bytes a call,
// fails at `failAt` (when set) or ends at `endAt` (when set).
std::shared_ptr<const HttpBodyStream> patterned(uint64_t size, size_t piece, std::optional<uint64_t> failAt = {},
                                                std::optional<uint64_t> endAt = {}) {
    auto body = std::make_shared<HttpBodyStream>();
    body->size = size;
    body->open = [piece, failAt, endAt]() -> HttpBodyStream::Reader {
        auto given = std::make_shared<uint64_t>(0);
        return [piece, failAt, endAt, given](char* buffer, size_t room) -> std::optional<size_t> {
            if (failAt && *given >= *failAt) return std::nullopt;
            if (endAt && *given >= *endAt) return 0;
            const size_t count = std::min(room, piece);
            for (size_t i = 0; i < count; ++i) buffer[i] = static_cast<char>('a' + (*given + i) % 26);
            *given += count;
            return count;
        };
    };
    return body;
}

std::string pattern(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

struct Sent {
    int calls = 0;
    long status = 0;
    std::optional<lumoro::RestError> error;
};

}  // namespace

TEST(HttpBodyStreamTest, PiecesArriveWholeAndAFailingOrShortBodyIsAnErrorAnsweredOnce) {
    testsupport::TestService service(testsupport::TestService::Scheme::Http);
    service.reply("POST", "/up", testsupport::Reply::json({{"errcode", 0}}));
    lumoro::HttpClient http;
    const struct {
        const char* what;
        std::shared_ptr<const HttpBodyStream> body;
        bool fails;
    } cases[] = {
        {"nothing at all", patterned(0, 7), false},
        {"small pieces", patterned(100000, 7), false},
        {"pieces larger than the client asks", patterned(300000, 1 << 20), false},
        {"a reader that fails halfway", patterned(300000, 4096, 150000), true},
        {"a reader that ends early", patterned(300000, 4096, std::nullopt, 200000), true},
        {"a body that cannot be opened",
         std::make_shared<HttpBodyStream>(HttpBodyStream{10, [] { return HttpBodyStream::Reader(); }}), true},
    };
    for (const auto& test : cases) {
        service.clearRequests();
        lumoro::HttpRequest request;
        request.method = "POST";
        request.url = service.url("/up");
        lumoro::HttpFormPart part;
        part.name = "myfile";
        part.fileName = "piece.bin";
        part.contentType = "file/file";
        part.stream = test.body;
        request.formParts.push_back(part);
        Sent sent;
        http.start(std::move(request), [&sent](const lumoro::HttpResponse& response,
                                               const std::optional<lumoro::RestError>& error) {
            ++sent.calls;
            sent.status = response.status;
            sent.error = error;
        });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return sent.calls > 0 && http.inFlight() == 0; })) << test.what;
        EXPECT_EQ(sent.calls, 1) << test.what;
        EXPECT_EQ(sent.error.has_value(), test.fails) << test.what;
        if (test.fails) continue;
        EXPECT_EQ(sent.status, 200) << test.what;
        const auto posts = service.requestsTo("POST", "/up");
        ASSERT_EQ(posts.size(), 1u) << test.what;
        const auto& file = posts[0].files.at("myfile");
        EXPECT_EQ(file.filename, "piece.bin");
        EXPECT_EQ(file.contentType, "file/file");
        EXPECT_EQ(file.content, pattern(static_cast<size_t>(test.body->size))) << test.what;
    }
}
