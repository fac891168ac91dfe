#pragma once
// The texts and kinds of the files a conversation sends: the size text and
// content of a document message, its message file name, and how a chosen or
// pasted file is sent (picture, GIF, video or plain file), told by the
// extension through the MIME table.

#include <cstdint>
#include <string>

namespace lumoro {

enum class SentFileKind { File, Picture, Gif, Video };

struct FileMessageTexts {
    // Whole kilobytes (bytes / 1000, rounded down): "%.2fKB" below 1000 KB,
    // else "%.2fM" of the kilobytes / 1000.
    static std::string sizeText(uint64_t bytes);
    // "E-FILE-SIZE:<size text> E-FILE-PATH:<last path component>".
    static std::string documentContent(uint64_t bytes, const std::string& path);
    // "file_<uuid>" lower-cased, then "." and the source file's extension
    // when its name has one.
    static std::string documentFileName(const std::string& path);
    // "imagemsg_<uuid>.jpg", lower-cased.
    static std::string imageFileName();
    static SentFileKind kindOfPath(const std::string& path);
    // A regular file (links followed): folders, FIFOs and vanished files are not.
    static bool isSendableFile(const std::string& path);
};

}  // namespace lumoro
