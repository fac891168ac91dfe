// The cloud file-store client against the loopback test service as the
// store: request forms, names, buckets and folders, the encryption (checked
// with openssl as a second reader), the reply judgement and the downloads.

#include <climits>
#include <filesystem>
#include <tuple>
#include <vector>

#include "FileStoreFixture.h"
#include "foundation/StringUtils.h"
#include "media/filestore/FileStoreReply.h"
#include "media/filestore/FileStoreSettings.h"
#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"

using lumoro::FileStoreError;
using lumoro::qorbUtils;
using media_test::FileStoreFixture;
using media_test::Outcome;
using media_test::readFile;
using media_test::writeFile;

namespace fs = std::filesystem;

namespace {

constexpr const char* kOwnerFolder = "d678917696f5727973cdc909685787e4";  // MD5 of "vorlam1001kestun"
// The kind picks the local folder only; the bucket at the store follows from the start of the
// file's name.
constexpr int kImages = 3;

// The loop variable is unsigned: with a signed char, bytes from 0x80 up would give a negative
// index into the digits.
std::string hexOf(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Replies in place of a file, beside `good` (a sealed file), and the error each is.
struct NoFileCase {
    std::string label;
    testsupport::Reply reply;
    // One of the client's own error names, or the server's message when the server sent an error
    // object.
    std::string domain;
};
// Needs a sealed file of at least one block, as its last byte is changed and its last seven are
// cut off.
std::vector<NoFileCase> repliesThatAreNoFile(const std::string& good) {
    std::string badPadding = good;
    // The length stays a multiple of 16, so the damage cannot be seen from the size. In CBC a
    // changed byte garbles its whole block when decrypted, here the last one, which holds the
    // padding.
    badPadding.back() = static_cast<char>(badPadding.back() ^ 0x5A);
    // The second case carries a perfectly sealed file under status 404, so the status must be
    // judged apart from the body. The truncated one is no longer a whole number of blocks. The
    // last has status 200, and its own message becomes the error.
    return {
        {"error page with status 500", testsupport::Reply::text("<html>oops</html>", "text/html", 500), FileStoreError::kHttpStatus},
        {"encrypted bytes with status 404", testsupport::Reply::text(good, "application/octet-stream", 404), FileStoreError::kHttpStatus},
        {"html with status 200", testsupport::Reply::text("<html>login</html>", "text/html"), FileStoreError::kUndecryptable},
        {"truncated", testsupport::Reply::text(good.substr(0, good.size() - 7), "application/octet-stream"), FileStoreError::kUndecryptable},
        {"bad padding", testsupport::Reply::text(badPadding, "application/octet-stream"), FileStoreError::kUndecryptable},
        {"empty", testsupport::Reply::text("", "application/octet-stream"), FileStoreError::kUndecryptable},
        {"server error object", testsupport::Reply::json({{"errcode", 9}, {"detail", {{"message", "gone"}}}}), "gone"},
    };
}

}  // namespace

TEST_F(FileStoreFixture, ImageMessageUploadIsOnePartUnderTheOwnerFolderEncryptedForOpenssl) {
    // The random parts make a new name for each run, and since the name goes into the key, a new
    // key too.
    const std::string name = "imagemsg_" + lumoro::randStringWithLength(8) + "-4c1e-9a8b-" + lumoro::randStringWithLength(12) + ".jpg";
    // 70001 bytes are 4375 blocks and one byte, so the last block is mostly padding.
    const std::string photo = media_test::randomBytes(70001);
    writeFile(localFile(kImages, name), photo);
    // Must exist before the upload starts, or the lines logged on sending would be missed.
    plat::log::Capture log;

    Outcome outcome;
    EXPECT_TRUE(client.uploadFile(name, "", kImages, "1001", recordInto(outcome)));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
    EXPECT_FALSE(outcome.error);

    const std::string path = std::string("/msgimage/") + kOwnerFolder + "/" + name;
    auto posts = service.requestsTo("POST", path);
    ASSERT_EQ(posts.size(), 1u);
    ASSERT_EQ(posts[0].files.size(), 1u);
    const auto& part = posts[0].files.at("myfile");
    EXPECT_EQ(part.filename, name);
    EXPECT_EQ(part.contentType, "image/jpeg");
    // Finding the text at position 0 means the header starts with it; a missing header becomes an
    // empty string and fails.
    EXPECT_EQ(posts[0].header("Authorization").value_or("").rfind("Basic ", 0), 0u);
    EXPECT_NE(part.content, photo) << "stored encrypted";

    // openssl, knowing only the key, the store's fixed vector and the bytes stored, reads the photo.
    testsupport::TempDir work;
    writeFile(work / "stored", *organisation.storedFile(path));
    const std::string key = qorbUtils::fileKey(name, "1001");
    // The 16 characters are themselves the AES-128 key bytes. They are not decoded from hex, which
    // is why hexOf() turns them into 32 digits for the command.
    ASSERT_EQ(key.size(), 16u);
    // The vector is given in hex as well. Error output is joined to the normal output, so a
    // failure shows openssl's own words in the assertion below.
    auto result = testsupport::runCommand("openssl enc -d -aes-128-cbc -K " + hexOf(key) +
                                          " -iv 77656d62726f74757671686567707978 -in '" + (work / "stored").string() +
                                          "' -out '" + (work / "plain").string() + "' 2>&1");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(readFile(work / "plain"), photo);

    // Neither the file key, the constant nor the account's password reach the log.
    EXPECT_FALSE(log.contains(key));
    EXPECT_FALSE(log.contains(lumoro::filestore::encryptionConstant()));
    EXPECT_FALSE(log.contains(organisation.fileStorePassword()));
}

// Most of what the client decides about a file comes from its name alone, so each row checks four
// answers for one name.
TEST(FileStoreNames, BucketFolderEncryptionAndContentTypeFollowTheName) {
    struct Case {
        std::string name;
        std::string bucket;
        bool ownerFolder;
        bool encrypted;
        std::string contentType;
    };
    // The start of a name is compared without case but its ending with case, so
    // "IMAGEMSG_0A1B.JPG" finds its bucket yet gets the general content type. Cards differ by the
    // rest of the name: the head picture is plain and has no owner folder, the numbered JSON is
    // encrypted, and the QR code goes to its own bucket. Names starting "file_" are not an
    // encrypted kind here, although uploadlocalFile() and downloadDocument() do seal and open
    // them.
    const Case cases[] = {
        {"bizcard_0A1B_head.jpg", "mobrik", false, false, "image/jpeg"},
        {"bizcard_0A1B_3.json", "mobrik", true, true, "text/json"},
        {"bizcard_0A1B_qrcode.jpg", "qrcode", true, true, "image/jpeg"},
        {"IMAGEMSG_0A1B.JPG", "msgimage", true, true, "file/file"},
        {"imagemsg_0A1B.png", "msgimage", true, true, "file/file"},
        {"voicemsg_0A1B.m4a", "msgvoice", true, true, "audio/m4a"},
        {"group_7.jpg", "group", false, false, "image/jpeg"},
        {"template_4.json", "template", true, false, "text/json"},
        {"file_0A1B.txt", "msgfile", true, false, "text/txt"},
        {"notes.pdf", "", true, false, "file/file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qorbUtils::getFileBucket(c.name), c.bucket);
        // Where no owner folder applies, the answer is an empty string even though an owner was
        // passed in.
        EXPECT_EQ(qorbUtils::getFolderString("1001", c.name), c.ownerFolder ? kOwnerFolder : "");
        EXPECT_EQ(qorbUtils::isEncryptedKind(c.name), c.encrypted);
        EXPECT_EQ(qorbUtils::contentTypeForName(c.name), c.contentType);
    }
}

TEST(FileStoreNames, CategoriesNameBucketAndFolder) {
    const std::string owner = kOwnerFolder;
    // Categories 1 to 3 lie in subfolders of the owner's folder, while 5 to 10 go to shared
    // folders that ignore the owner. Category 4 has no entry of its own: the bucket is empty and
    // the folder is the owner's with a bare slash at the end.
    const std::tuple<int, std::string, std::string> cases[] = {
        {1, "mobrik", owner + "/qrcode"}, {2, "mobrik", owner + "/avatar"}, {3, "mobrik", owner + "/bgimage"},
        {5, "avatar", "mobrik"},          {6, "avatar", "mobrik"},          {7, "template", "json"},
        {8, "template", "image"},         {9, "template", "thumbnail"},     {10, "template", "sample"},
        {4, "", owner + "/"},
    };
    for (const auto& [category, bucket, folder] : cases) {
        SCOPED_TRACE(category);
        EXPECT_EQ(qorbUtils::getFileBucketByType(category), bucket);
        EXPECT_EQ(qorbUtils::getFolderStringByType("1001", category), folder);
    }
}

TEST(FileStoreNames, HashIsSha256InLowerCaseHex) {
    // The widely published SHA-256 value for "abc", so the hash is checked against something other
    // than this code.
    EXPECT_EQ(qorbUtils::hashed_string("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The key is the first 16 hex digits of a hash over the constant, the name and the owner,
    // joined in that order. Another order or a renamed file gives another key, and files already
    // stored could not be opened with it.
    EXPECT_EQ(qorbUtils::fileKey("imagemsg_x.jpg", "1001"),
              qorbUtils::hashed_string("Hq4Tz9LpB2vYe7KdNs3Rimagemsg_x.jpg1001").substr(0, 16));
}

TEST_F(FileStoreFixture, FixedRootIsFollowedByTheObjectPathAlone) {
    // The bucket is left out only while this setting is present and the client's root is the same
    // address.
    plat::UserDefaults::standard().set(lumoro::filestore::kFixedRoot, service.url("/fixed/"));
    client.setMUrlRoot(service.url("/fixed/"));
    EXPECT_EQ(client.urlFor("msgimage", "a/b.jpg"), service.url("/fixed/a/b.jpg"));
    plat::UserDefaults::standard().remove(lumoro::filestore::kFixedRoot);
    // Without the setting the root is an ordinary pattern. It has no placeholders to fill, so
    // bucket and path disappear and the root comes back as it is.
    EXPECT_EQ(client.urlFor("msgimage", "a/b.jpg"), service.url("/fixed/"));
    client.setMUrlRoot("http://h/%@/%@");
    // The space is escaped but the slash is kept, as it separates the folder from the name.
    EXPECT_EQ(client.urlFor("msgimage", "a/b c.jpg"), "http://h/msgimage/a/b%20c.jpg");
}

TEST_F(FileStoreFixture, UploadAnsweredBusyTwiceIsSentTwiceAndReportsTheServersError) {
    const std::string name = "voicemsg_busy.m4a";
    writeFile(localFile(2, name), "RIFF....WAVE");
    const std::string path = std::string("/msgvoice/") + kOwnerFolder + "/" + name;
    // The prepared reply is not used up by the first request, so the second attempt is told "busy"
    // as well.
    service.reply("POST", path, testsupport::Reply::json({{"errcode", 5}, {"detail", {{"message", "busy"}}}}));

    Outcome outcome;
    client.uploadFile(name, "", 2, "1001", recordInto(outcome));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
    // One upload and one repeat; after that the server's error is passed on instead of a third
    // try.
    EXPECT_EQ(service.requestsTo("POST", path).size(), 2u);
    ASSERT_TRUE(outcome.error);
    // The number comes from "errcode" and the domain from the message inside "detail".
    EXPECT_EQ(outcome.error->code, 5);
    EXPECT_EQ(outcome.error->domain, "busy");
    // A failed upload must also leave the list of pending work, or it would stay there for good.
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(FileStoreFixture, UploadRepliesThatAreNoServerErrorAreSuccess) {
    // Only a code above zero makes these replies a failure. A negative number, an array and a word
    // that is no number count as none, and so does a body that is not JSON at all.
    const std::pair<std::string, testsupport::Reply> cases[] = {
        {"errcode 0", testsupport::Reply::json({{"errcode", 0}})},
        {"no errcode", testsupport::Reply::json({{"status", "ok"}})},
        {"not JSON", testsupport::Reply::text("<html>stored</html>", "text/html")},
        {"errcode -1", testsupport::Reply::json({{"errcode", -1}})},
        {"errcode an array", testsupport::Reply::json({{"errcode", plat::Value::array({7})}})},
        {"errcode a word", testsupport::Reply::json({{"errcode", "none"}})},
    };
    const std::string name = "file_reply.txt";
    writeFile(localFile(13, name), "plain text");
    const std::string path = std::string("/msgfile/") + kOwnerFolder + "/" + name;
    for (const auto& [label, reply] : cases) {
        SCOPED_TRACE(label);
        // The same path is used for each case, so the earlier requests have to go before the count
        // below can mean this case alone.
        service.clearRequests();
        service.reply("POST", path, reply);
        Outcome outcome;
        client.uploadFile(name, "", 13, "1001", recordInto(outcome));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
        EXPECT_FALSE(outcome.error);
        // A single request shows that an odd reply is taken as success and not answered with a
        // repeat.
        EXPECT_EQ(service.requestsTo("POST", path).size(), 1u);
    }
}

TEST(FileStoreReply, ErrcodeOfAnyKindCountsByItsIntegerValue) {
    // Text is read like a C number: blanks in front are skipped and reading stops at the first
    // other character, so " 3abc" gives 3. Fractions are cut, so 2.9 gives 2, and values too large
    // stop at INT_MAX instead of wrapping. A body in percent signs is decoded first, and a byte
    // order mark is passed over. A list around the object, a stray plus sign or a missing brace
    // leaves no error to report.
    const std::pair<std::string, int> cases[] = {
        {R"({"errcode":5,"detail":{"message":"busy"}})", 5},
        {R"({"errcode":"12"})", 12},
        {R"({"errcode":" 3abc"})", 3},
        {R"({"errcode":2.9})", 2},
        {R"({"errcode":true})", 1},
        {R"({"errcode":1e300})", INT_MAX},
        {R"({"errcode":"99999999999999999999999"})", INT_MAX},
        {R"({"errcode":false})", 0},
        {R"({"errcode":null})", 0},
        {R"({"errcode":{"a":1}})", 0},
        {R"([{"errcode":5}])", 0},
        {R"(%7B%22errcode%22%3A4%7D)", 4},
        {" \r\n%20%7B%22errcode%22%3A3%7D", 3},
        {"\xEF\xBB\xBF{\"errcode\":6}", 6},
        {"\xFF\xD8{\"errcode\":5}", 0},
        {"+{\"errcode\":5}", 0},
        {R"({"errcode":5)", 0},
        {"", 0},
    };
    for (const auto& [body, code] : cases) {
        SCOPED_TRACE(body);
        auto judged = lumoro::filestore::judgeReply(body);
        // No error is written as 0 here, since a code of 0 is no error to begin with.
        EXPECT_EQ(judged.error ? judged.error->code : 0, code);
    }
    auto detailNotText = lumoro::filestore::judgeReply(R"({"errcode":5,"detail":{"message":7}})");
    ASSERT_TRUE(detailNotText.error);
    // A message that is not text is left empty, but the reply still counts as an error because of
    // its code.
    EXPECT_EQ(detailNotText.error->domain, "");
}

TEST_F(FileStoreFixture, TransportFailureReportsAnEmptyReplyAndIsNotRetried) {
    const std::string name = "imagemsg_cut.jpg";
    writeFile(localFile(kImages, name), "jpeg");
    const std::string path = std::string("/msgimage/") + kOwnerFolder + "/" + name;
    // The service hangs up without an answer, so there is neither a status nor a body to judge.
    service.reply("POST", path, testsupport::Reply::closedConnection());
    Outcome outcome;
    client.uploadFile(name, "", kImages, "1001", recordInto(outcome));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, FileStoreError::kTransport);
    // The completion gets an empty object and not a null value, so code that looks up a key in the
    // reply needs no special case.
    EXPECT_TRUE(outcome.reply.is_object() && outcome.reply.empty());
    // Unlike a "busy" answer, a broken connection is not followed by a second attempt.
    EXPECT_EQ(service.requestsTo("POST", path).size(), 1u);
}

TEST_F(FileStoreFixture, DownloadOfAStoredImageDecryptsInPlace) {
    const std::string name = "imagemsg_got.jpg";
    // 4099 is three bytes past a whole block, so padding left on the file would show in the
    // comparison.
    const std::string photo = media_test::randomBytes(4099);
    // Put in the store directly, so the download is tested without relying on the client's upload.
    organisation.storeFile(std::string("/msgimage/") + kOwnerFolder + "/" + name, encrypted(photo, name, "1001"));
    Outcome outcome;
    EXPECT_TRUE(client.downloadFile(name, "", kImages, "1001", recordInto(outcome)));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(readFile(localFile(kImages, name)), photo);
}

TEST_F(FileStoreFixture, UploadedThenDownloadedByTheReceiverGivesTheSameBytes) {
    const std::string name = "bizcard_A1_2.json";
    const std::string card = R"({"card":"alice"})";
    writeFile(localFile(1, name), card);
    Outcome up;
    client.uploadFile(name, "", 1, "1001", recordInto(up));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return up.called; }));
    ASSERT_FALSE(up.error);
    // Without this the last check would read the file that was uploaded and pass even if nothing
    // had been downloaded.
    fs::remove(localFile(1, name));
    Outcome down;
    // The receiver passes the sender's id, because both the folder and the key are derived from
    // the owner of the file.
    client.downloadFile(name, "", 1, "1001", recordInto(down));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return down.called; }));
    EXPECT_FALSE(down.error);
    EXPECT_EQ(readFile(localFile(1, name)), card);
}

TEST_F(FileStoreFixture, DocumentIsKeptUnderItsLocalNameDecryptedWithTheRemoteNamesKey) {
    const std::string remote = "file_0A1B.pdf";
    const std::string document = "%PDF-1.4 " + media_test::randomBytes(300);
    // Sealed under the remote name. A key made from "report.pdf" would not open it, so the local
    // name may only decide where the file ends up.
    organisation.storeFile(std::string("/msgfile/") + kOwnerFolder + "/" + remote, encrypted(document, remote, "1001"));
    Outcome outcome;
    client.downloadDocument(remote, "report.pdf", "", 13, "1001", recordInto(outcome));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(readFile(localFile(13, "report.pdf")), document);
}

// A document comes to a file as it arrives and is decrypted from there: one
// past the 16 MB cap on service replies arrives whole; one that is no file
// is an error as a picture's is; nothing is left where documents arrive.
TEST_F(FileStoreFixture, ADocumentPastTheServiceRepliesCapArrivesWholeAndOneThatIsNoFileLeavesNothing) {
    const std::string remote = "file_big.pdf";
    const std::string path = std::string("/msgfile/") + kOwnerFolder + "/" + remote;
    // Where the sealed bytes collect during a transfer, apart from the folder that holds the
    // finished documents.
    const fs::path arriving = plat::folders::caches() / plat::folders::kAppFolderName / "arriving";
    // 20 MiB and a few bytes: well over the cap, and not a whole number of blocks.
    const std::string large = "%PDF-1.4 " + media_test::randomBytes((20u << 20) + 3);
    organisation.storeFile(path, encrypted(large, remote, "1001"));
    Outcome outcome;
    client.downloadDocument(remote, "big.pdf", "", 13, "1001", recordInto(outcome));
    // Given a longer limit, as this much data may need more time than the usual wait allows.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }, 60));
    EXPECT_FALSE(outcome.error) << (outcome.error ? outcome.error->domain : "");
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both large texts when they differ.
    EXPECT_TRUE(readFile(localFile(13, "big.pdf")) == large) << "the large document did not arrive whole";
    EXPECT_TRUE(fs::is_empty(arriving));

    // Sealed with the right key for this name, so each case fails for its own damage and not for a
    // wrong key.
    std::vector<NoFileCase> cases = repliesThatAreNoFile(encrypted(media_test::randomBytes(100000), remote, "1001"));
    // Added only here: the connection breaks before a whole body has arrived, which is a transport
    // error and not an undecryptable file.
    cases.push_back({"broken transfer", testsupport::Reply::closedConnection(), FileStoreError::kTransport});
    for (const NoFileCase& c : cases) {
        SCOPED_TRACE(c.label);
        service.reply("GET", path, c.reply);
        Outcome failed;
        client.downloadDocument(remote, "bad.pdf", "", 13, "1001", recordInto(failed));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return failed.called; }));
        ASSERT_TRUE(failed.error);
        EXPECT_EQ(failed.error->domain, c.domain);
        EXPECT_FALSE(fs::exists(localFile(13, "bad.pdf")));
        // The one entry is big.pdf from the first half. The empty name makes a path ending in a
        // slash, whose parent is the folder itself.
        EXPECT_EQ(std::distance(fs::directory_iterator(localFile(13, "").parent_path()), {}), 1) << "no partial files";
        EXPECT_TRUE(fs::is_empty(arriving));
    }
}

TEST_F(FileStoreFixture, ADownloadIsWrittenPastLinksPlantedAtItsTemporaryNamesAndALongNameFits) {
    const std::string remote = "file_0A1C.pdf";
    const std::string document = "%PDF-1.4 " + media_test::randomBytes(300);
    organisation.storeFile(std::string("/msgfile/") + kOwnerFolder + "/" + remote, encrypted(document, remote, "1001"));
    testsupport::TempDir outside;
    std::ofstream(outside / "target") << "untouched";
    // 254 characters just fit the usual limit of 255 for one name. With an ending such as
    // ".1.part" added it would be 261, so a temporary name built from the full name could not be
    // created.
    const std::string longName = std::string(250, 'l') + ".pdf";
    // The links are planted before the client has had a reason to make this folder.
    fs::create_directories(localFile(13, longName).parent_path());
    for (const std::string& name : {std::string("report.pdf"), longName}) {
        SCOPED_TRACE(name.size());
        std::error_code tooLong;  // the long name's temporaries cannot be planted at all
        // Covers the first 300 numbers. Opening one of these names in a way that follows links
        // would write the document into the target outside.
        for (int n = 1; n <= 300; ++n)
            fs::create_symlink(outside / "target", localFile(13, name + "." + std::to_string(n) + ".part"), tooLong);
        Outcome outcome;
        client.downloadDocument(remote, name, "", 13, "1001", recordInto(outcome));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
        EXPECT_FALSE(outcome.error);
        // The finished name must be a file in its own right; reading it through a link would give
        // the right bytes as well.
        EXPECT_FALSE(fs::is_symlink(localFile(13, name)));
        EXPECT_EQ(readFile(localFile(13, name)), document);
    }
    EXPECT_EQ(readFile(outside / "target"), "untouched");
    size_t files = 0;
    // The planted links are still there and must not be counted, so each entry's own status is
    // asked for and not that of the file it points to. What remains is the two finished documents.
    for (const auto& entry : fs::directory_iterator(localFile(13, "report.pdf").parent_path()))
        files += fs::is_symlink(entry.symlink_status()) ? 0 : 1;
    EXPECT_EQ(files, 2u) << "no temporary file is left";
}

// The folder is held open from the send: renamed away during the transfer
// and replaced by a link, it keeps the file, and the link's target gets nothing.
TEST_F(FileStoreFixture, ADownloadStaysInItsFolderWhenTheFolderIsSwappedForALinkMeanwhile) {
    const std::string remote = "file_0A1D.pdf";
    const std::string document = "%PDF-1.4 " + media_test::randomBytes(300);
    organisation.storeFile(std::string("/msgfile/") + kOwnerFolder + "/" + remote, encrypted(document, remote, "1001"));
    const fs::path folder = localFile(13, "report.pdf").parent_path();
    const fs::path movedAway = folder.string() + "-moved";
    fs::create_directories(folder);
    testsupport::TempDir elsewhere;
    // Set before the send, so the transfer cannot finish before the folder has been swapped.
    organisation.holdDownloads();
    Outcome outcome;
    client.downloadDocument(remote, "report.pdf", "", 13, "1001", recordInto(outcome));
    // Once the service holds the request, the client has sent it and so has its folder open
    // already; swapping earlier would test something else.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return organisation.heldDownloads() == 1; }));
    // An open folder stays the same folder when its name changes, so writes through it follow it
    // to the new place. A path looked up again at the end would lead through the link.
    fs::rename(folder, movedAway);
    fs::create_symlink(elsewhere.path(), folder);
    organisation.releaseDownloads();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "the download followed the link";
    EXPECT_EQ(readFile(movedAway / "report.pdf"), document);
    // Removes the link and not what it points to; the name must be free before the real folder can
    // take it back.
    fs::remove(folder);
    fs::rename(movedAway, folder);
}

TEST_F(FileStoreFixture, AvatarListIsFetchedPlainFromTheAvatarBucket) {
    organisation.storeFile("/avatar/mobrik/avatars.json", R"(["a1.jpg"])");
    Outcome outcome;
    // Here the 6 picks the local folder and the 5 the category, which gives bucket "avatar" and
    // folder "mobrik". No owner is needed, and the list is kept exactly as stored, with no
    // decryption.
    client.downloadFile("avatars.json", "", 6, 5, "", recordInto(outcome));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(readFile(localFile(6, "avatars.json")), R"(["a1.jpg"])");
}

TEST_F(FileStoreFixture, EmptyDownloadNameIsRefusedAndNeverAnswered) {
    plat::log::Capture log;
    Outcome outcome;
    client.downloadFile("", "", kImages, "1001", recordInto(outcome));
    EXPECT_TRUE(log.contains("Download file from S3 with empty filename. existing."));
    // The result is dropped on purpose: running out of time is the expected end, and the pause
    // gives a late completion the chance to show itself.
    testsupport::pumpUntil([&] { return outcome.called; }, 0.3);
    EXPECT_FALSE(outcome.called);
    EXPECT_EQ(service.requestCount(), 0u);
    // The upload check answers false and is made last, after the request count has been read.
    EXPECT_FALSE(client.checkAmazonS3FileExistingOrUpload("x", "", 1, "1001", recordInto(outcome)));
}

// Bodies that must never land as the file: each is an error and leaves no file.
TEST_F(FileStoreFixture, DownloadsThatAreNoFileAreErrorsAndLeaveNothing) {
    const std::string name = "imagemsg_bad.jpg";
    const std::string path = std::string("/msgimage/") + kOwnerFolder + "/" + name;
    // Runs the same bad replies as the document test does, but through downloadFile().
    for (const NoFileCase& c : repliesThatAreNoFile(encrypted(media_test::randomBytes(1000), name, "1001"))) {
        SCOPED_TRACE(c.label);
        service.reply("GET", path, c.reply);
        Outcome outcome;
        client.downloadFile(name, "", kImages, "1001", recordInto(outcome));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
        ASSERT_TRUE(outcome.error);
        // The exact error is compared, as a file refused for the wrong reason would otherwise
        // pass.
        EXPECT_EQ(outcome.error->domain, c.domain);
        EXPECT_FALSE(fs::exists(localFile(kImages, name)));
        EXPECT_TRUE(fs::is_empty(localFile(kImages, "").parent_path()) ||
                    std::distance(fs::directory_iterator(localFile(kImages, "").parent_path()), {}) == 0);
    }
}

TEST_F(FileStoreFixture, AFailedDownloadLeavesTheFileAlreadyThere) {
    const std::string name = "imagemsg_kept.jpg";
    const std::string path = std::string("/msgimage/") + kOwnerFolder + "/" + name;
    const std::string plain = media_test::randomBytes(5000);
    // One failure for each stage that can refuse a reply: the status, the decryption and the
    // server's own error object.
    const testsupport::Reply failures[] = {testsupport::Reply::text("<html>oops</html>", "text/html", 500),
                                           testsupport::Reply::text("<html>login</html>", "text/html"),
                                           testsupport::Reply::json({{"errcode", 9}, {"detail", {{"message", "gone"}}}})};
    // A good download comes first, so there is a file which a later failure could damage.
    service.reply("GET", path, testsupport::Reply::text(encrypted(plain, name, "1001"), "application/octet-stream"));
    Outcome fetched;
    client.downloadFile(name, "", kImages, "1001", recordInto(fetched));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fetched.called; }));
    ASSERT_FALSE(fetched.error);
    for (const testsupport::Reply& failure : failures) {
        service.reply("GET", path, failure);
        Outcome outcome;
        client.downloadFile(name, "", kImages, "1001", recordInto(outcome));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
        EXPECT_TRUE(outcome.error) << failure.body;
        // Checked after each failure. The old file may be replaced only once the new one has been
        // fully accepted, so emptying it at the start would fail here.
        EXPECT_EQ(readFile(localFile(kImages, name)), plain) << failure.body;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(localFile(kImages, "").parent_path()), {}), 1) << "no partial files";
}

TEST_F(FileStoreFixture, MissingFileIsAnErrorAndAPlainKindKeepsNothingEither) {
    Outcome outcome;
    // Templates are not an encrypted kind, so no decryption would stop an error text from being
    // saved as the file. The reply itself has to be recognised as an error.
    client.downloadFile("template_9.json", "", 5, "1001", recordInto(outcome));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
    ASSERT_TRUE(outcome.error);
    // The code is the store's own for a missing file, passed on unchanged.
    EXPECT_EQ(outcome.error->code, 4);
    EXPECT_FALSE(fs::exists(localFile(5, "template_9.json")));
}

TEST_F(FileStoreFixture, NamesCarryingAPathAreRefusedAndWriteNothingOutside) {
    // Gives the store an object that a client which merely cut off the folders could find and
    // fetch.
    organisation.storeFile(std::string("/msgimage/") + kOwnerFolder + "/evil.jpg", "x");
    // The names climb out at the start, climb out from the middle, are absolute, or are nothing
    // but dots.
    for (const std::string name : {"../imagemsg_evil.jpg", "imagemsg_/../../evil.jpg", "/tmp/imagemsg_x.jpg", "..", "."}) {
        SCOPED_TRACE(name);
        Outcome outcome;
        client.downloadFile(name, "", kImages, "1001", recordInto(outcome));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, FileStoreError::kBadName);
        // Uploads must refuse the same names, or a path could be used to read and send a file from
        // outside the folder.
        Outcome upload;
        client.uploadFile(name, "", kImages, "1001", recordInto(upload));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return upload.called; }));
        EXPECT_EQ(upload.error->domain, FileStoreError::kBadName);
    }
    // The names are refused before anything is sent, for both directions.
    EXPECT_EQ(service.requestCount(), 0u);
    // Where the first two names would lead from the folder of this kind: one step up for
    // "../imagemsg_evil.jpg", and for the second, out of "imagemsg_" and then up once more.
    EXPECT_FALSE(fs::exists(folders.path() / "imagemsg_evil.jpg"));
    EXPECT_FALSE(fs::exists(folders.path() / "evil.jpg"));
}

TEST_F(FileStoreFixture, InMemoryUploadEncryptsUnlessItIsADownloadsKind) {
    const lumoro::ByteBuffer data = {'d', 'o', 'c'};
    Outcome sealed;
    // The content comes from the buffer. The stored name is the first argument, and the path is
    // not used to name the object.
    client.uploadlocalFile("file_7.doc", "/home/alice/report.doc", 13, "1001", data, recordInto(sealed));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sealed.called; }));
    auto stored = organisation.storedFile(std::string("/msgfile/") + kOwnerFolder + "/file_7.doc");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, encrypted("doc", "file_7.doc", "1001"));

    Outcome plain;
    // For the downloads kind the roles change: the second argument names the object, the first is
    // ignored, there is no owner folder, and the bytes go out unsealed.
    client.uploadlocalFile("ignored", "file_8.doc", lumoro::card_folders::kDownloads, "1001", data, recordInto(plain));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return plain.called; }));
    EXPECT_EQ(organisation.storedFile("/msgfile/file_8.doc").value_or(""), "doc");
}

TEST_F(FileStoreFixture, WrongAccountIsRefusedByTheStore) {
    // Changed after SetUp() has built and set up the client, so the password has to be read when
    // the request is made.
    plat::UserDefaults::standard().set("service.accountPassword", "wrong");
    const std::string name = "imagemsg_acct.jpg";
    writeFile(localFile(kImages, name), "jpeg");
    Outcome outcome;
    client.uploadFile(name, "", kImages, "1001", recordInto(outcome));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.called; }));
    ASSERT_TRUE(outcome.error);
    // The store's refusal arrives as an ordinary error code in its reply, so it takes the same way
    // as any other server error.
    EXPECT_EQ(outcome.error->code, 2);
}
