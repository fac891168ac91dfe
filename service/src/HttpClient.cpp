#include "service/HttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/MoveIntoPlace.h"
#include "platform/core/ThreadName.h"

namespace fs = std::filesystem;

namespace lumoro {

namespace {

bool iequalsPrefix(const std::string& header, const char* name) {
    size_t n = std::char_traits<char>::length(name);
    if (header.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(header[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

// A streamed part's body while it is sent: the reader of the current pass
// and how far it has come.
struct StreamedBody {
    std::shared_ptr<const HttpBodyStream> body;
    HttpBodyStream::Reader reader;
    uint64_t given = 0;
};

// One request while it runs: the easy handle and everything it points into.
struct Transfer {
    HttpRequest request;
    HttpCompletion completion;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    FILE* download = nullptr;
    fs::path partialFile;
    std::vector<std::unique_ptr<StreamedBody>> streams;
    HttpResponse response;
    bool overCap = false;  // the body went past the request's maxBodyBytes
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (download) std::fclose(download);
        if (mime) curl_mime_free(mime);
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

// Work on a reply up to this size runs on the transfer thread at once (no
// hand-over costs more than it); larger ones go to the global queue so that
// the other transfers go on meanwhile.
constexpr size_t kMostWorkedHere = 1024 * 1024;

// A body announced up to this size is given its room at once.
constexpr curl_off_t kMostReservedBody = 64 * 1024 * 1024;

// The transfer thread's longest wait while transfers run, and while none
// does (a day: curl's poll has no endless wait; it wakes for nothing in between).
constexpr int kBusyWaitMs = 1000;
constexpr int kIdleWaitMs = 24 * 3600 * 1000;

// Ends the transfer at once (a short write) and lets go of what was read.
size_t refuseOverCap(Transfer& transfer) {
    transfer.overCap = true;
    std::string().swap(transfer.response.body);
    return 0;
}

size_t writeToMemory(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::string& body = transfer->response.body;
    if (body.empty()) {
        curl_off_t announced = -1;
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        const size_t limit = transfer->request.maxBodyBytes;
        if (announced > 0 && limit != 0 && size_t(announced) > limit) return refuseOverCap(*transfer);
        if (announced > 0 && announced <= kMostReservedBody) body.reserve(static_cast<size_t>(announced));
    }
    if (const size_t limit = transfer->request.maxBodyBytes; limit != 0 && body.size() + size * count > limit)
        return refuseOverCap(*transfer);
    body.append(data, size * count);
    return size * count;
}

size_t writeToFile(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    return std::fwrite(data, size, count, transfer->download) * size;
}

// Hands libcurl the next piece of a streamed part, never more than the
// announced size; a reader that fails or ends early aborts the request.
size_t readStreamed(char* buffer, size_t size, size_t count, void* user) {
    auto* streamed = static_cast<StreamedBody*>(user);
    const uint64_t left = streamed->body->size - streamed->given;
    if (left == 0) return 0;
    if (!streamed->reader) streamed->reader = streamed->body->open ? streamed->body->open() : nullptr;
    if (!streamed->reader) return CURL_READFUNC_ABORT;
    const size_t room = static_cast<size_t>(std::min<uint64_t>(left, size * count));
    std::optional<size_t> got = streamed->reader(buffer, room);
    if (!got || *got == 0 || *got > room) return CURL_READFUNC_ABORT;
    streamed->given += *got;
    return *got;
}

// Starting over (a resent request) opens a fresh reader and skips to the offset.
int seekStreamed(void* user, curl_off_t offset, int origin) {
    auto* streamed = static_cast<StreamedBody*>(user);
    if (origin != SEEK_SET || offset < 0 || static_cast<uint64_t>(offset) > streamed->body->size)
        return CURL_SEEKFUNC_CANTSEEK;
    streamed->reader = nullptr;
    streamed->given = 0;
    char skipped[16384];
    for (curl_off_t left = offset; left > 0;) {
        const size_t piece = static_cast<size_t>(std::min<curl_off_t>(left, sizeof skipped));
        const size_t got = readStreamed(skipped, 1, piece, streamed);
        if (got == 0 || got == CURL_READFUNC_ABORT) return CURL_SEEKFUNC_FAIL;
        left -= static_cast<curl_off_t>(got);
    }
    return CURL_SEEKFUNC_OK;
}

void deliver(HttpCompletion completion, HttpResponse response, std::optional<RestError> error) {
    plat::dispatchMain([completion = std::move(completion), response = std::move(response),
                        error = std::move(error)] { completion(response, error); });
}

// A new file of our own at `partial`: whatever was there (a download left
// over, or a link someone planted) is removed, never written through.
FILE* createPartialFile(const fs::path& partial) {
    ::unlink(partial.c_str());
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    FILE* file = ::fdopen(fd, "wb");
    if (!file) ::close(fd);
    return file;
}

// Sets up the easy handle; answers an error when the request cannot start at all.
std::optional<RestError> prepare(Transfer& t) {
    const HttpRequest& r = t.request;
    t.easy = curl_easy_init();
    if (!t.easy) return RestError{CURLE_FAILED_INIT, "the HTTP client could not start a request"};
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!r.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, r.caFile.c_str());

    // The time-out counts from the last data moved, not from the start.
    long seconds = std::max(1L, static_cast<long>(std::ceil(r.timeoutSeconds)));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, seconds);

    if (r.basicAuth) {
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(e, CURLOPT_USERNAME, r.basicAuth->first.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, r.basicAuth->second.c_str());
    }

    bool hasContentType = false;
    for (const auto& [name, value] : r.headers) {
        if (iequalsPrefix(name, "Content-Type")) {
            hasContentType = true;
            // A multipart body carries its own type with the boundary.
            if (!r.formParts.empty()) continue;
        }
        t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
    }
    t.headers = curl_slist_append(t.headers, "Expect:");

    if (!r.formParts.empty()) {
        t.mime = curl_mime_init(e);
        for (const HttpFormPart& part : r.formParts) {
            curl_mimepart* p = curl_mime_addpart(t.mime);
            curl_mime_name(p, part.name.c_str());
            if (part.isFile()) {
                std::error_code ec;
                if (!fs::is_regular_file(part.file, ec))
                    return RestError{CURLE_READ_ERROR, "cannot read the file to upload: " + part.file.string()};
                curl_mime_filedata(p, part.file.c_str());
                if (!part.contentType.empty()) curl_mime_type(p, part.contentType.c_str());
            } else if (part.stream) {
                auto streamed = std::make_unique<StreamedBody>();
                streamed->body = part.stream;
                curl_mime_data_cb(p, static_cast<curl_off_t>(part.stream->size), readStreamed, seekStreamed, nullptr,
                                  streamed.get());
                t.streams.push_back(std::move(streamed));
                if (!part.fileName.empty()) curl_mime_filename(p, part.fileName.c_str());
                if (!part.contentType.empty()) curl_mime_type(p, part.contentType.c_str());
            } else {
                curl_mime_data(p, part.value.data(), part.value.size());
                if (!part.fileName.empty()) {
                    curl_mime_filename(p, part.fileName.c_str());
                    if (!part.contentType.empty()) curl_mime_type(p, part.contentType.c_str());
                }
            }
        }
        curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime);
        if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    } else if (r.method == "POST" || r.method == "PUT") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
        if (r.method == "PUT") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
        // Without a type of the caller's own, send none rather than libcurl's default.
        if (!hasContentType) t.headers = curl_slist_append(t.headers, "Content-Type:");
    } else if (r.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

    if (!r.downloadFile.empty()) {
        // Written beside the destination and moved into place only when complete,
        // so a failed download never leaves a truncated file under the real name.
        t.partialFile = r.downloadFile;
        t.partialFile += ".part";
        t.download = createPartialFile(t.partialFile);
        if (!t.download)
            return RestError{CURLE_WRITE_ERROR, "cannot write the download file: " + r.downloadFile.string()};
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeToFile);
    } else {
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeToMemory);
    }
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    return std::nullopt;
}

std::optional<RestError> finishDownload(Transfer& t, bool succeeded) {
    if (!t.download) return std::nullopt;
    bool closed = std::fclose(t.download) == 0;
    t.download = nullptr;
    std::error_code ec;
    if (succeeded && closed && plat::moveIntoPlace(t.partialFile, t.request.downloadFile, ec)) return std::nullopt;
    fs::remove(t.partialFile, ec);
    if (!succeeded) return std::nullopt;
    return RestError{CURLE_WRITE_ERROR, "cannot write the download file: " + t.request.downloadFile.string()};
}

}  // namespace

struct HttpClient::Worker {
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> incoming;
    std::atomic<bool> stopping{false};
    std::atomic<size_t> inFlight{0};
    CURLM* multi = nullptr;
    std::thread thread;
    // libcurl and the transfer thread are set up by the first request, so a
    // start that sends nothing (the login window) loads neither.
    std::once_flag started;

    ~Worker() {
        if (!thread.joinable()) return;
        stopping = true;
        curl_multi_wakeup(multi);
        thread.join();
        curl_multi_cleanup(multi);
    }

    void submit(std::unique_ptr<Transfer> transfer) {
        std::call_once(started, [this] {
            curl_global_init(CURL_GLOBAL_DEFAULT);
            multi = curl_multi_init();
            thread = std::thread([this] { run(); });
        });
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi);
    }

    void run() {
        plat::setCurrentThreadName("lumoro.http");
        std::vector<std::unique_ptr<Transfer>> running;
        while (!stopping) {
            takeIncoming(running);
            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            collectFinished(running);
            // curl shortens the wait to its own next timeout; with no transfer
            // there is none, and a submit or the stop wakes the poll.
            curl_multi_poll(multi, nullptr, 0, running.empty() ? kIdleWaitMs : kBusyWaitMs, nullptr);
        }
        for (auto& t : running) curl_multi_remove_handle(multi, t->easy);
    }

    void takeIncoming(std::vector<std::unique_ptr<Transfer>>& running) {
        std::deque<std::unique_ptr<Transfer>> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(incoming);
        }
        for (auto& t : batch) {
            if (auto error = prepare(*t)) {
                finishDownload(*t, false);
                complete(*t, std::move(error));
                continue;
            }
            curl_multi_add_handle(multi, t->easy);
            running.push_back(std::move(t));
        }
    }

    void collectFinished(std::vector<std::unique_ptr<Transfer>>& running) {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* done = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
            CURLcode result = message->data.result;
            curl_multi_remove_handle(multi, message->easy_handle);
            for (auto it = running.begin(); it != running.end(); ++it) {
                if (it->get() != done) continue;
                std::unique_ptr<Transfer> t = std::move(*it);
                running.erase(it);
                finish(*t, result);
                break;
            }
        }
    }

    void finish(Transfer& t, CURLcode result) {
        std::optional<RestError> error;
        if (t.overCap) {
            LUM_LOG_ERROR("a reply larger than %zu bytes is refused", t.request.maxBodyBytes);
            static_assert(RestError::kReplyTooLarge == CURLE_FILESIZE_EXCEEDED);
            error = RestError{RestError::kReplyTooLarge,
                              "the reply is larger than " + std::to_string(t.request.maxBodyBytes) + " bytes"};
        } else if (result != CURLE_OK) {
            std::string text = t.errorText[0] ? t.errorText : curl_easy_strerror(result);
            error = RestError{static_cast<int>(result), text};
        } else {
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.response.status);
            char* type = nullptr;
            curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &type);
            if (type) t.response.contentType = type;
        }
        if (auto writeError = finishDownload(t, result == CURLE_OK)) error = std::move(writeError);
        complete(t, std::move(error));
    }

    void complete(Transfer& t, std::optional<RestError> error) {
        if (error) t.response = HttpResponse{};
        --inFlight;
        if (!t.request.offMainWork) return deliver(std::move(t.completion), std::move(t.response), std::move(error));
        // Work on a body in a file reads the whole file: never on the transfer thread.
        if (t.response.body.size() <= kMostWorkedHere && t.request.downloadFile.empty()) {
            t.request.offMainWork(t.response, error);
            return deliver(std::move(t.completion), std::move(t.response), std::move(error));
        }
        plat::DispatchQueue::global()->async([work = std::move(t.request.offMainWork),
                                              completion = std::move(t.completion), response = std::move(t.response),
                                              error = std::move(error)]() mutable {
            work(response, error);
            deliver(std::move(completion), std::move(response), std::move(error));
        });
    }
};

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::start(HttpRequest request, HttpCompletion completion) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    ++worker_->inFlight;
    worker_->submit(std::move(transfer));
}

size_t HttpClient::inFlight() const { return worker_->inFlight; }

}  // namespace lumoro
