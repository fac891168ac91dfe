/*
 * Turns the file store's JSON listing of documents into flat FileBody records.
 * fromDocumentsReply() walks the organisation, user and group lists in that order, and appendAll()
 * makes a record of each entry that is an object. Missing or wrongly typed parts are passed over,
 * so a malformed reply gives fewer records or none, not an error.
 */
#include "media/filestore/FileBody.h"

#include <cstdio>
#include <cstdlib>

#include "service/UrlEncoding.h"

namespace lumoro {

namespace {

// A number is given back as its JSON text, so a field sent as 17 or as "17" reads the same; other
// types give an empty text.
std::string textOf(const plat::Value& entry, const char* key) {
    if (!entry.is_object() || !entry.contains(key)) return {};
    const plat::Value& value = entry[key];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return plat::writeJson(value);
    return {};
}

double numberOf(const plat::Value& entry, const char* key) {
    if (!entry.is_object() || !entry.contains(key)) return 0;
    const plat::Value& value = entry[key];
    if (value.is_number()) return value.get<double>();
    // Reads the leading number of a text: "12.5" gives 12.5, and a text without one gives 0.
    if (value.is_string()) return std::strtod(value.get_ref<const std::string&>().c_str(), nullptr);
    return 0;
}

// Each "/"-separated piece percent-encoded, the separators kept.
std::string encodedPath(const std::string& path) {
    // For "a/b/c" the loop adds "a/" and "b/", and the return adds the last piece, which has no
    // separator after it.
    std::string encoded;
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
        encoded += url::encodePathSegment(path.substr(start, slash - start)) + "/";
    return encoded + url::encodePathSegment(path.substr(start));
}

FileBody recordOf(const plat::Value& entry, const std::string& type, const std::string& webRoot) {
    FileBody body;
    std::string path = textOf(entry, "filename");
    // The name shown is what follows the last slash, while the link keeps the whole path.
    size_t slash = path.rfind('/');
    body.mFileName = slash == std::string::npos ? path : path.substr(slash + 1);
    body.mType = type;
    body.mWebLinkUrl = webRoot + encodedPath(path);
    body.mUpdateTime = textOf(entry, "update_time");
    body.mFileSize = numberOf(entry, "filesize");
    return body;
}

void appendAll(std::vector<FileBody>& out, const plat::Value& entries, const std::string& type,
               const std::string& webRoot) {
    if (!entries.is_array()) return;
    for (const plat::Value& entry : entries)
        if (entry.is_object()) out.push_back(recordOf(entry, type, webRoot));
}

}  // namespace

std::string FileBody::sizeText() const {
    char text[64];
    // mFileSize counts in KB: 1536 becomes "1.50M" and 512 becomes "512.00KB".
    if (mFileSize >= 1024) std::snprintf(text, sizeof text, "%.2fM", mFileSize / 1024);
    else std::snprintf(text, sizeof text, "%.2fKB", mFileSize);
    return text;
}

std::vector<FileBody> FileBody::fromDocumentsReply(const plat::Value& reply, const std::string& webRoot) {
    std::vector<FileBody> records;
    if (!reply.is_object() || !reply.contains("response") || !reply["response"].is_object()) return records;
    const plat::Value& response = reply["response"];
    if (!response.contains("documents") || !response["documents"].is_object()) return records;
    const plat::Value& documents = response["documents"];
    if (documents.contains("orgDocuments")) appendAll(records, documents["orgDocuments"], "Org document", webRoot);
    if (documents.contains("userDocuments")) appendAll(records, documents["userDocuments"], "User document", webRoot);
    // Groups are nested one level deeper: each has its own documents list, and those lists are
    // joined under one type.
    if (documents.contains("groupsDocuments") && documents["groupsDocuments"].is_array())
        for (const plat::Value& group : documents["groupsDocuments"])
            if (group.is_object() && group.contains("documents"))
                appendAll(records, group["documents"], "Group document", webRoot);
    return records;
}

}  // namespace lumoro
