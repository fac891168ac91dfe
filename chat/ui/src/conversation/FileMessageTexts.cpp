/*
 * Derives what a file message needs from a path or a byte count: its size text, its content line,
 * the name it is stored under and its kind. The kind follows from the extension alone, by way of
 * its MIME type. Only isSendableFile asks the file system about the path itself.
 */
#include "chat/ui/conversation/FileMessageTexts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>

#include "foundation/FileUtils.h"
#include "bizcard/businessCardUtils.h"

namespace lumoro {

namespace {
std::string lowered(std::string text) {
    // Taken as unsigned char because std::tolower is undefined for a negative value other than
    // EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
}  // namespace

// Kilobytes with their fraction: counted in whole ones a small file read
// "0.00KB". From what would round to "1000.00KB" on, megabytes.
std::string FileMessageTexts::sizeText(uint64_t bytes) {
    // 512 bytes read "0.51KB" and 999,994 read "999.99KB"; one byte more is divided by a million
    // and reads "1.00M".
    constexpr uint64_t kFirstMegabyteText = 999'995;
    char text[64];
    if (bytes >= kFirstMegabyteText) std::snprintf(text, sizeof text, "%.2fM", double(bytes) / 1e6);
    else std::snprintf(text, sizeof text, "%.2fKB", double(bytes) / 1e3);
    return text;
}

std::string FileMessageTexts::documentContent(uint64_t bytes, const std::string& path) {
    // Only the last path component goes in, not the directories: 1500 bytes at /tmp/a.pdf give
    // "E-FILE-SIZE:1.50KB E-FILE-PATH:a.pdf".
    return "E-FILE-SIZE:" + sizeText(bytes) + " E-FILE-PATH:" + std::filesystem::path(path).filename().string();
}

std::string FileMessageTexts::documentFileName(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    // Cut at the last dot, so "a.tar.gz" keeps just ".gz" after the generated stem.
    const size_t dot = name.rfind('.');
    const std::string stem = businessCardUtils::generateFileMessageUUID();
    return dot == std::string::npos ? stem : stem + name.substr(dot);
}

std::string FileMessageTexts::imageFileName() { return businessCardUtils::generateImageMessageUUID() + ".jpg"; }

SentFileKind FileMessageTexts::kindOfPath(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // extension() includes the dot, while the look-up gets bare lower-case letters: "photo.JPG"
    // asks for "jpg".
    if (!extension.empty()) extension.erase(0, 1);
    const std::string mime = lowered(FileUtils::sharedManager().mimetypefromExtension(lowered(extension)).value_or(""));
    // Tested before the "image/" prefix, which it matches too. An extension with no known type
    // gives "" and ends as File.
    if (mime == "image/gif") return SentFileKind::Gif;
    if (mime.rfind("image/", 0) == 0) return SentFileKind::Picture;
    if (mime.rfind("video/", 0) == 0) return SentFileKind::Video;
    return SentFileKind::File;
}

bool FileMessageTexts::isSendableFile(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes; a directory or a missing
    // path does not.
    if (::stat(path.c_str(), &info) != 0) return false;
    return S_ISREG(info.st_mode);
}

}  // namespace lumoro
