// A 4000 x 3000 JPEG image message on the loopback file store: the program's
// download (HTTP client into a file), decryption in place and a 250-wide
// thumbnail, beside a plain program doing the same with libcurl, OpenSSL EVP
// and Qt's smooth scaling. Each side runs 20 times in a fresh child process
// of its own, so its peak memory is its own (both forked before either runs,
// one after the other); the median time is reported.

#include <openssl/evp.h>
#include <curl/curl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "benchsupport/Report.h"
#include "foundation/AesHelpers.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/PlainMainLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "service/HttpClient.h"
#include "store/CardFolders.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 20;
constexpr int kThumbnailWidth = 250;
const std::string kName = "imagemsg_0b5e7c1a-4c1e-9a8b-7d1f00aa11bb.jpg";
const std::string kOwner = "1001";

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string photoJpeg() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x / 16) & 255, (y / 12) & 255, static_cast<int>((x ^ y) + (random() & 15)) & 255);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

struct Measured {
    double medianMs = 0;
    double peakMb = 0;
    bool ok = false;
};

// A child process forked to run `work` kRuns times once it is told to go.
// Both sides' children are forked before either runs, so each starts from
// the same parent: a child forked after the other's downloads would inherit
// the pages the file service's threads took for them, and count them as its own.
struct Child {
    pid_t pid = -1;
    int go = -1;      // the parent's end: a byte written starts the runs
    int result = -1;  // the parent's end: the median comes back on it
};

Child forkWaiting(const std::function<bool()>& work) {
    int goEnds[2], resultEnds[2];
    if (pipe(goEnds) != 0) return {};
    if (pipe(resultEnds) != 0) {
        close(goEnds[0]);
        close(goEnds[1]);
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(goEnds[1]);
        close(resultEnds[0]);
        char go = 0;
        if (read(goEnds[0], &go, 1) != 1) _exit(3);  // the parent gave up on it
        std::vector<double> times;
        bool ok = true;
        for (int i = 0; i < kRuns && ok; ++i) {
            auto start = std::chrono::steady_clock::now();
            ok = work();
            times.push_back(millisecondsSince(start));
        }
        double result = ok ? median(times) : -1;
        if (write(resultEnds[1], &result, sizeof result) != sizeof result) _exit(2);
        _exit(0);
    }
    close(goEnds[0]);
    close(resultEnds[1]);
    return {pid, goEnds[1], resultEnds[0]};
}

// Lets the child run and waits for it: its median and its peak memory.
Measured runToEnd(const Child& child) {
    if (child.pid < 0) return {};
    const char go = 1;
    double result = -1;
    ssize_t got = write(child.go, &go, 1) == 1 ? read(child.result, &result, sizeof result) : 0;
    close(child.go);
    close(child.result);
    int status = 0;
    rusage usage{};
    wait4(child.pid, &status, 0, &usage);
    Measured measured;
    measured.ok = got == sizeof result && result >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    measured.medianMs = result;
    measured.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return measured;
}

size_t toString(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// libcurl, OpenSSL EVP and Qt's scaling, with nothing of ours in between.
bool plainPath(const std::string& url, const std::string& user, const std::string& password, const std::string& key,
               const std::string& iv) {
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, toString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    bool fetched = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_cleanup(curl);
    if (!fetched) return false;
    std::string plain(body.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int length = 0, tail = 0;
    bool decrypted = EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                        reinterpret_cast<const unsigned char*>(iv.data())) == 1 &&
                     EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &length,
                                       reinterpret_cast<const unsigned char*>(body.data()), static_cast<int>(body.size())) == 1 &&
                     EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + length, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!decrypted) return false;
    plain.resize(static_cast<size_t>(length + tail));
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(plain.data()), static_cast<int>(plain.size()));
    if (image.isNull()) return false;
    int height = image.height() * kThumbnailWidth / image.width();
    QImage thumbnail(kThumbnailWidth, height, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::transparent);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, kThumbnailWidth, height), image);
    painter.end();
    return !thumbnail.isNull();
}

// The program: the file-store client's download, its decryption in place,
// the picture read from the file and its thumbnail drawn by the view layer.
bool programPath(const std::string& root, const fs::path& folder) {
    plat::PlainMainLoop loop;
    lumoro::HttpClient http;
    lumoro::qorbUtils client(http);
    client.setMUrlRoot(root);
    client.setFolderOfKind([folder](int) { return folder; });
    bool done = false, failed = false;
    client.downloadFile(kName, "", 3, kOwner, [&](const plat::Value&, const std::optional<lumoro::FileStoreError>& error) {
        done = true;
        failed = error.has_value();
    });
    if (!loop.runUntil([&] { return done; }, 30) || failed) return false;
    plat::ImagePtr photo = plat::Image::fromFile(folder / kName);
    if (!photo || !photo->isValid()) return false;
    double height = photo->size().height * kThumbnailWidth / photo->size().width;
    auto thumbnail = plat::Image::make({double(kThumbnailWidth), height});
    {
        // Drawn top-down, as a thumbnail of the whole picture needs no y-up flip.
        plat::GraphicsContext context(*thumbnail, true);
        context.drawImage(*photo, {0, 0, double(kThumbnailWidth), height});
    }
    return thumbnail->isValid();
}

}  // namespace

int main() {
    testsupport::makeSandbox("media_bench");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int status = 1;
    {
        testsupport::TestService service(testsupport::TestService::Scheme::Http);
        testsupport::OrganisationService organisation(service, {{"alice", "pw", kOwner}}, {});
        const plat::Value settings = organisation.settings();
        for (const auto& [key, value] : settings.items()) plat::UserDefaults::standard().set(key, value);

        const std::string photo = photoJpeg();
        const std::string key = lumoro::qorbUtils::fileKey(kName, kOwner);
        auto sealed = lumoro::encryptedDataUsingAESKey1(lumoro::ByteBuffer(photo.begin(), photo.end()),
                                                        lumoro::ByteBuffer(key.begin(), key.end()));
        const std::string folderPath = lumoro::qorbUtils::getFolderString(kOwner, kName);
        organisation.storeFile("/msgimage/" + folderPath + "/" + kName, std::string(sealed->begin(), sealed->end()));
        auto ivBytes = *lumoro::fileStoreInitVector();
        const std::string iv(ivBytes.begin(), ivBytes.end());
        std::printf("photo: 4000x3000 JPEG, %zu bytes (%zu stored encrypted)\n", photo.size(), sealed->size());

        testsupport::TempDir folder;
        const std::string root = service.url("/%@/%@");
        const std::string url = service.url("/msgimage/" + folderPath + "/" + kName);
        const Child referenceChild = forkWaiting([&] {
            return plainPath(url, organisation.fileStoreUser(), organisation.fileStorePassword(), key, iv);
        });
        const Child programChild = forkWaiting([&] { return programPath(root, folder.path()); });
        Measured reference = runToEnd(referenceChild);
        Measured program = runToEnd(programChild);
        std::printf("program   %.1f ms, peak %.1f MB\nreference %.1f ms, peak %.1f MB\n", program.medianMs,
                    program.peakMb, reference.medianMs, reference.peakMb);
        if (program.ok && reference.ok) {
            benchsupport::report({"media.image_message_download_ms", program.medianMs, "ms", reference.medianMs,
                                  "libcurl, OpenSSL EVP and Qt scaling of the same message", benchsupport::ratioAtMost(1.2)});
            benchsupport::report({"media.image_message_peak_memory", program.peakMb, "MB", reference.peakMb,
                                  "the same plain program's peak", benchsupport::ratioAtMost(1.5)});
            status = 0;
        } else {
            std::fprintf(stderr, "a side failed: program %d, reference %d\n", program.ok, reference.ok);
        }
    }
    curl_global_cleanup();
    testsupport::removeSandbox();
    return status;
}
