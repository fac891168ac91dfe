#include "testsupport/TestService.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "testsupport/TestCertificate.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The -1 for anything but a hex digit lets decodeComponent tell a real escape from a stray percent
// sign.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes form text: a plus becomes a space, and "%41" becomes "A" because 4 * 16 + 1 is 65. A
// short or malformed escape such as "%4" or "%zz" stays as written.
std::string decodeComponent(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

const TestCertificate& certificate() { return TestCertificate::shared(); }

// A route answers from its handler if it has one, otherwise from its sequence. The next field
// counts the replies already given and may run past the end of the sequence.
struct Route {
    std::vector<Reply> sequence;
    size_t next = 0;
    ReplyHandler handler;
};

}  // namespace

// ---- RecordedRequest -------------------------------------------------------

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    // HTTP header names ignore case. When a header is repeated, the first one recorded is
    // returned.
    for (const auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> RecordedRequest::queryPairs() const { return parseFormText(rawQuery); }

std::vector<std::pair<std::string, std::string>> RecordedRequest::formPairs() const { return parseFormText(body); }

// Multipart fields are searched before the body as form text, and the first match wins. Unlike
// header(), the name must match in case.
std::optional<std::string> RecordedRequest::field(const std::string& name) const {
    for (const auto& [key, value] : multipartFields)
        if (key == name) return value;
    for (const auto& [key, value] : formPairs())
        if (key == name) return value;
    return std::nullopt;
}

// A body that readJson cannot turn into a value gives a discarded value, which keeps it apart from
// a body that holds a JSON null.
plat::Value RecordedRequest::json() const { return plat::readJson(body).value_or(plat::Value::value_t::discarded); }

Reply Reply::json(const plat::Value& value, int status) {
    Reply made;
    made.status = status;
    made.body = plat::writeJson(value);
    made.contentType = "application/json";
    return made;
}

Reply Reply::text(std::string body, std::string contentType, int status) {
    Reply made;
    made.status = status;
    made.body = std::move(body);
    made.contentType = std::move(contentType);
    return made;
}

// Only the flag matters here: serve() still sends the status and headers, then breaks off in place
// of a body.
Reply Reply::closedConnection() {
    Reply made;
    made.dropConnection = true;
    return made;
}

// Keeps order and duplicates: "a=1&b&c=x=y" gives (a, 1), (b, empty) and (c, x=y). Pieces are
// split before they are decoded, so an escaped "%26" or "%3D" inside a value does not divide it.
// "&&" yields a pair of empty strings, while a trailing "&" adds nothing.
std::vector<std::pair<std::string, std::string>> parseFormText(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        size_t eq = piece.find('=');
        if (eq == std::string::npos) pairs.emplace_back(decodeComponent(piece), "");
        else pairs.emplace_back(decodeComponent(piece.substr(0, eq)), decodeComponent(piece.substr(eq + 1)));
        start = end + 1;
    }
    return pairs;
}

// ---- TestService -----------------------------------------------------------

namespace {

struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// A file part as it comes in: bytes kept up to the limit, every byte counted
// and digested.
struct PartTally {
    // Counts the bytes that arrived, so it can be larger than the content held for the part.
    uint64_t size = 0;
    std::string sha256;
    bool kept = true;
};

// Writes the high four bits of a byte first, so 0x3f becomes "3f" and the text is twice as long as
// the input.
std::string hexOf(const unsigned char* bytes, unsigned int length) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

// The request with its body, or its multipart parts, read in full (large
// file parts by size and digest only).
httplib::Request readWhole(const httplib::Request& request, const httplib::ContentReader& reader,
                           std::map<std::string, PartTally>& tallies, uint64_t keptBytes) {
    // The copy brings the method, target and headers along; the body or the parts are then filled
    // in from the reader.
    httplib::Request whole = request;
    if (request.is_multipart_form_data()) {
        auto part = whole.files.end();
        PartTally* tally = nullptr;
        std::unique_ptr<EVP_MD_CTX, DigestFree> digest;
        // Finishes the digest of the part being read. The reader tells when a part begins but not
        // when it ends, so this runs at the next part's header and once more after the last.
        // Resetting the digest makes a further call do nothing.
        auto close = [&] {
            if (!tally || !digest) return;
            unsigned char value[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_DigestFinal_ex(digest.get(), value, &length);
            tally->sha256 = hexOf(value, length);
            digest.reset();
        };
        reader(
            [&](const httplib::MultipartFormData& header) {
                // Has to come before tally moves to the new part, or the finished digest would be
                // stored under the wrong name.
                close();
                part = whole.files.emplace(header.name, header);
                // Parts of one name each get an entry in files but share one tally, which starts
                // afresh here, so the last part's numbers stand.
                tally = &tallies[header.name];
                *tally = PartTally{};
                digest.reset(EVP_MD_CTX_new());
                EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr);
                return true;
            },
            [&](const char* data, size_t length) {
                if (part == whole.files.end()) return true;
                tally->size += length;
                EVP_DigestUpdate(digest.get(), data, length);
                // With a limit of 10 and two chunks of 6 bytes, the first is kept at size 6 and
                // the second brings it to 12, which drops the content. The size only grows, so a
                // dropped part stays dropped. Swapping with an empty string also gives the memory
                // back, which clear() need not do.
                tally->kept = tally->size <= keptBytes;
                if (tally->kept) part->second.content.append(data, length);
                else std::string().swap(part->second.content);
                return true;
            });
        close();
    } else {
        reader([&](const char* data, size_t length) {
            whole.body.append(data, length);
            return true;
        });
    }
    return whole;
}

}  // namespace

struct TestService::Impl {
    Scheme scheme;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    // Guards recorded, routes and others. keptBytes is atomic instead, so an upload can read it
    // without the lock.
    mutable std::mutex mutex;
    std::vector<RecordedRequest> recorded;
    std::map<std::string, Route> routes;  // "METHOD path"
    std::atomic<uint64_t> keptBytes{UploadedFile::kKeptBytes};
    ReplyHandler others;

    static std::string routeKey(const std::string& method, const std::string& path) { return method + " " + path; }

    RecordedRequest record(const httplib::Request& request, const std::map<std::string, PartTally>& tallies = {}) {
        RecordedRequest made;
        made.method = request.method;
        made.path = request.path;
        made.target = request.target;
        // The path comes without its query, so the query is cut from the target. "/a?" has a query
        // that is empty, while "/a" has none; hasQuery keeps the two apart.
        size_t question = request.target.find('?');
        made.hasQuery = question != std::string::npos;
        if (made.hasQuery) made.rawQuery = request.target.substr(question + 1);
        for (const auto& [key, value] : request.headers) made.headers.emplace_back(key, value);
        made.body = request.body;
        for (const auto& [key, part] : request.files) {
            // A part without a file name is a plain form field. Repeated fields are all kept in a
            // list, but files is keyed by name, so a later file replaces an earlier one.
            if (part.filename.empty()) made.multipartFields.emplace_back(key, part.content);
            else made.files[key] = uploadedFile(part, tallies);
        }
        return made;
    }

    static UploadedFile uploadedFile(const httplib::MultipartFormData& part,
                                     const std::map<std::string, PartTally>& tallies) {
        UploadedFile file;
        file.filename = part.filename;
        file.contentType = part.content_type;
        file.content = part.content;
        auto tally = tallies.find(part.name);
        if (tally != tallies.end()) {
            file.size = tally->second.size;
            file.sha256 = tally->second.sha256;
            file.kept = tally->second.kept;
        } else {
            // Only posts bring tallies. A part read by the library itself has its whole content
            // here, so size and digest can be worked out from that.
            file.size = part.content.size();
            unsigned char value[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_Digest(part.content.data(), part.content.size(), value, &length, EVP_sha256(), nullptr);
            file.sha256 = hexOf(value, length);
        }
        return file;
    }

    Reply answer(const RecordedRequest& request) {
        // The handler or reply is copied out under the lock and used after it is released. A
        // handler may therefore call back into the service, for instance requests() or reply(),
        // without a deadlock.
        ReplyHandler handler;
        std::optional<Reply> scripted;
        {
            std::lock_guard lock(mutex);
            auto it = routes.find(routeKey(request.method, request.path));
            if (it != routes.end()) {
                Route& route = it->second;
                if (route.handler) {
                    handler = route.handler;
                } else if (!route.sequence.empty()) {
                    // The last reply repeats once the sequence is used up: with two replies, the
                    // first four requests get entries 0, 1, 1 and 1. The sequence is known to be
                    // non-empty here, so size() - 1 cannot wrap round.
                    scripted = route.sequence[std::min(route.next, route.sequence.size() - 1)];
                    ++route.next;
                }
            } else {
                // Serves requests that have no route at all. A route set with an empty sequence
                // does not come here and ends in the 404 below.
                handler = others;
            }
        }
        if (handler) return handler(request);
        if (scripted) return *scripted;
        return Reply::json({{"error", "no reply scripted for " + request.method + " " + request.path}}, 404);
    }

    void serve(const httplib::Request& request, httplib::Response& response,
               const std::map<std::string, PartTally>& tallies = {}) {
        RecordedRequest made = record(request, tallies);
        {
            // Stored before the reply is worked out, so waitForRequest can see a request whose
            // answer is still held back by a delay or a gate.
            std::lock_guard lock(mutex);
            recorded.push_back(made);
        }
        Reply reply = answer(made);
        if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
        // The limit keeps a gate that is not opened from holding this thread, and with it stop(),
        // for good. After 15 seconds the reply goes out anyway.
        if (reply.gate.valid()) reply.gate.wait_for(std::chrono::seconds(15));
        response.status = reply.status;
        for (const auto& [key, value] : reply.headers) response.set_header(key, value);
        if (reply.dropConnection) {
            // The provider fails on its first call, so the connection ends after the headers
            // without a finished body.
            response.set_chunked_content_provider(reply.contentType, [](size_t, httplib::DataSink&) { return false; });
            return;
        }
        response.set_content(reply.body, reply.contentType.c_str());
    }
};

TestService::TestService(Scheme scheme) : impl_(std::make_unique<Impl>()) {
    impl_->scheme = scheme;
    if (scheme == Scheme::Https) {
        const TestCertificate& made = certificate();
        impl_->server = std::make_unique<httplib::SSLServer>(made.cert, made.key);
    } else {
        impl_->server = std::make_unique<httplib::Server>();
    }
    if (!impl_->server->is_valid()) throw std::runtime_error("the test service could not be set up");
    // One request per connection: an idle kept-alive connection would hold up
    // stop() for the whole keep-alive time-out.
    impl_->server->set_keep_alive_max_count(1);
    // The handlers hold a bare pointer to Impl. It stays valid because Impl lives on the heap and
    // the destructor joins the server thread before freeing it.
    auto serve = [impl = impl_.get()](const httplib::Request& request, httplib::Response& response) {
        impl->serve(request, response);
    };
    impl_->server->Get(".*", serve);
    // Posts are read through a content reader: the library's own reading
    // refuses form bodies over 8 KiB, which group texts pass.
    impl_->server->Post(".*", [impl = impl_.get()](const httplib::Request& request, httplib::Response& response,
                                                   const httplib::ContentReader& reader) {
        std::map<std::string, PartTally> tallies;
        const httplib::Request whole = readWhole(request, reader, tallies, impl->keptBytes);
        impl->serve(whole, response, tallies);
    });
    impl_->server->Put(".*", serve);
    impl_->server->Patch(".*", serve);
    impl_->server->Delete(".*", serve);
    impl_->server->Options(".*", serve);
    // Binding here and not in the thread means the port is known, and a failure can be thrown,
    // before the constructor returns.
    impl_->port = impl_->server->bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) throw std::runtime_error("the test service could not bind to 127.0.0.1");
    impl_->thread = std::thread([server = impl_->server.get()] { server->listen_after_bind(); });
    // Waits until the server accepts requests, for about a second at most (500 times 2 ms), and
    // then goes on either way.
    for (int i = 0; i < 500 && !impl_->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TestService::~TestService() { stop(); }

void TestService::stop() {
    // After the first stop the thread is no longer joinable, so the destructor can follow an
    // explicit stop().
    if (!impl_->thread.joinable()) return;
    impl_->server->stop();
    impl_->thread.join();
}

bool TestService::isHttps() const { return impl_->scheme == Scheme::Https; }
int TestService::port() const { return impl_->port; }

std::string TestService::hostAndPort() const { return "127.0.0.1:" + std::to_string(impl_->port); }

std::string TestService::url(const std::string& path) const {
    return std::string(isHttps() ? "https://" : "http://") + hostAndPort() + path;
}

fs::path TestService::caFile() const { return isHttps() ? certificate().pemFile : fs::path(); }

void TestService::reply(const std::string& method, const std::string& path, Reply reply) {
    // A sequence of one, so the same reply answers every request to this route.
    replySequence(method, path, {std::move(reply)});
}

void TestService::replySequence(const std::string& method, const std::string& path, std::vector<Reply> replies) {
    std::lock_guard lock(impl_->mutex);
    // Replaces any earlier route for this method and path and starts counting from the first reply
    // again.
    impl_->routes[Impl::routeKey(method, path)] = Route{std::move(replies), 0, {}};
}

void TestService::handle(const std::string& method, const std::string& path, ReplyHandler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[Impl::routeKey(method, path)] = Route{{}, 0, std::move(handler)};
}

void TestService::handleOthers(ReplyHandler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->others = std::move(handler);
}

// The limit is read when a post begins, so a change applies to later posts and not to one under
// way.
void TestService::keepPartsUpTo(uint64_t bytes) { impl_->keptBytes = bytes; }

std::vector<RecordedRequest> TestService::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded;
}

std::vector<RecordedRequest> TestService::requestsTo(const std::string& method, const std::string& path) const {
    std::vector<RecordedRequest> matching;
    std::lock_guard lock(impl_->mutex);
    for (const auto& request : impl_->recorded)
        if (request.method == method && request.path == path) matching.push_back(request);
    return matching;
}

size_t TestService::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded.size();
}

void TestService::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    // Routes are left alone, so a sequence goes on from where it was.
    impl_->recorded.clear();
}

std::optional<RecordedRequest> TestService::waitForRequest(const std::string& method, const std::string& path,
                                                           double seconds, size_t count) {
    // Pumping lets a client that works on the main loop send its request while the test waits. The
    // condition takes the lock for each check only, so the server can record in between.
    pumpUntil([&] { return requestsTo(method, path).size() >= count; }, seconds);
    auto matching = requestsTo(method, path);
    if (matching.size() < count) return std::nullopt;
    // count starts at 1: asking for 2 returns matching[1], the second request to this route since
    // the records were last cleared.
    return matching[count - 1];
}

bool TestService::waitForRequestCount(size_t count, double seconds) {
    // Counts requests of every method and path, unlike waitForRequest.
    return pumpUntil([&] { return requestCount() >= count; }, seconds);
}

}  // namespace testsupport
