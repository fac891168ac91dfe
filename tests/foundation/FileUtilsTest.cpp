/*
 * Runs path, size, fingerprint, MIME, zip and link helpers against real files and a recording
 * host. The fixture makes a temporary folder with a documents folder inside, and installs the host
 * for the length of one test. The helpers take the documents folder, sound and settings from that
 * host and send it their requests to open links or show progress. A test therefore steers by
 * setting the host's fields and judges by what was recorded.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "foundation/FileUtils.h"
#include "foundation/FileUtilsHost.h"
#include "foundation/StringUtils.h"
#include "platform/core/StandardFolders.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;
namespace fs = std::filesystem;

namespace {

class RecordingHost : public FileUtilsHost {
public:
    fs::path documents;
    std::string sound;
    uint32_t settings = 0;
    std::vector<std::pair<std::string, bool>> opened;
    int progressShown = 0;
    std::vector<fs::path> panelChoice;

    fs::path documentsFolder() const override { return documents; }
    std::string soundNotification() const override { return sound; }
    // One shared bit is enough; the mask need not match whole.
    bool checkMaskedSetting(uint32_t mask) const override { return (settings & mask) != 0; }
    void openURL(const std::string& url, bool background) override { opened.emplace_back(url, background); }
    void showModalProgress() override { ++progressShown; }
    void runOpenPanel(const std::vector<std::string>&, std::function<void(std::vector<fs::path>)> chosen) override {
        // The answer comes before the call returns, so a test can check the result on the next
        // line. The type list is ignored here, which leaves the filtering to the caller.
        chosen(panelChoice);
    }
};

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // gtest makes a new fixture object per test, so folder and records start empty. The host
        // is installed before the test body, whose path helpers ask it for this folder.
        host->documents = dir.path() / "documents";
        fs::create_directories(host->documents);
        FileUtilsHost::install(host);
    }
    void TearDown() override { FileUtilsHost::install(nullptr); }

    static void writeBytes(const fs::path& path, size_t size, char fill = 'x') {
        std::ofstream out(path, std::ios::binary);
        std::string content(size, fill);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    testsupport::TempDir dir;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
};

}  // namespace

TEST_F(FileUtilsTest, CacheExportAndDownloadFolders) {
    fs::path cache = fs::path(path());
    EXPECT_EQ(cache, plat::folders::caches() / host->bundleIdentifier() / "cache");
    EXPECT_TRUE(fs::is_directory(cache));
    EXPECT_EQ(FileUtils::path(), path());

    std::string exported = exportPath(42, "jpg");
    EXPECT_EQ(fs::path(exported), plat::folders::applicationSupport() / "Lumoro Phone" / "exports" / "42.jpg");
    EXPECT_TRUE(fs::is_directory(fs::path(exported).parent_path()));
    EXPECT_EQ(fs::path(dp()), plat::folders::downloads());
}

TEST_F(FileUtilsTest, MediaFileNames) {
    MessageMediaInfo audio{MessageMediaKind::Audio, 5, -1, {}, {}};
    // The second number is written as unsigned 64-bit: -1 wraps to 2^64 - 1, 18446744073709551615.
    // A signed print would give another name and miss a file stored under this one.
    EXPECT_EQ(mediaFilePath(audio), path() + "/5_18446744073709551615.ogg");
    MessageMediaInfo video{MessageMediaKind::Video, 7, 9, {}, {}};
    EXPECT_EQ(mediaFilePath(video), path() + "/7_9.mp4");
    MessageMediaInfo photo{MessageMediaKind::Photo, 0, 0, {}, "12_34_56"};
    EXPECT_EQ(mediaFilePath(photo), path() + "/12_34_56.tiff");
    EXPECT_EQ(locationFilePath("12_34_56", "jpg"), path() + "/12_34_56.jpg");
    EXPECT_FALSE(fileExists("12_34_56"));
    writeBytes(path() + "/12_34_56.tiff", 3);
    EXPECT_TRUE(fileExists("12_34_56"));
    EXPECT_EQ(mediaFilePath({MessageMediaKind::Photo, 0, 0, {}, ""}), std::nullopt);
    EXPECT_EQ(mediaFilePath({}), std::nullopt);
    MessageMediaInfo document{MessageMediaKind::Document, 0, 0, {"notes.txt", "text/plain", 4, false, {}}, {}};
    EXPECT_EQ(mediaFilePath(document), (host->documents / "notes.txt").string());
}

TEST_F(FileUtilsTest, DocumentPathStaysInsideTheDocumentsFolder) {
    const std::string folder = host->documents.string();
    // Just the last component of the given name survives, which keeps the result in the folder
    // whatever directories come before it. A last part without an extension gets one from the MIME
    // type, so passwd becomes passwd.pdf while hosts.allow stays. Where the last part is empty,
    // "." or "..", there is no path.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"report.pdf", folder + "/report.pdf"},
        {"report", folder + "/report.pdf"},
        {"../../evil.sh", folder + "/evil.sh"},
        {"/etc/passwd", folder + "/passwd.pdf"},
        {"/etc/hosts.allow", folder + "/hosts.allow"},
        {"a/b/../c.txt", folder + "/c.txt"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"dir/..", std::nullopt},
        {"trailing/", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(documentPath({name, "application/pdf", 10, false, {}}), expected) << name;
    }
    writeBytes(dir / "outgoing.bin", 4);
    // An outgoing document is used where it lies as long as that file exists; when it is gone, the
    // path in the documents folder is the fallback.
    EXPECT_EQ(documentPath({"x.bin", "", 4, true, (dir / "outgoing.bin").string()}), (dir / "outgoing.bin").string());
    EXPECT_EQ(documentPath({"x.bin", "", 4, true, (dir / "gone.bin").string()}), folder + "/x.bin");
}

TEST_F(FileUtilsTest, DocumentNameNumbersTakenNames) {
    const fs::path folder = host->documents;
    DocumentInfo document{"photo.jpeg", "image/jpeg", 100, false, {}};
    // A free name is used as it is. A taken one is reused if the file's size is close to the
    // document's 100 bytes; otherwise the next number is tried, placed before the extension.
    EXPECT_EQ(FileUtils::documentName(document), (folder / "photo.jpeg").string());

    writeBytes(folder / "photo.jpeg", 117);  // 17 bytes off: another file
    EXPECT_EQ(FileUtils::documentName(document), (folder / "photo (1).jpeg").string());
    writeBytes(folder / "photo (1).jpeg", 50);
    EXPECT_EQ(FileUtils::documentName(document), (folder / "photo (2).jpeg").string());
    writeBytes(folder / "photo (2).jpeg", 110);  // 10 bytes off: the same document
    EXPECT_EQ(FileUtils::documentName(document), (folder / "photo (2).jpeg").string());
    // The search starts at number 1 here: photo (1) holds 50 bytes and is passed over, photo (2)
    // matches again.
    EXPECT_EQ(FileUtils::documentName(document, 1), (folder / "photo (2).jpeg").string());
    EXPECT_EQ(FileUtils::documentName({"..", "", 1, false, {}}), std::nullopt);
}

TEST_F(FileUtilsTest, SizeChecks) {
    writeBytes(dir / "hundred", 100);
    writeBytes(dir / "empty", 0);
    EXPECT_EQ(fileSize((dir / "hundred").string()), 100u);
    // A missing file has size 0 just as an empty one does, so isPathExists is what tells them
    // apart.
    EXPECT_EQ(fileSize((dir / "missing").string()), 0u);
    EXPECT_TRUE(isPathExists((dir / "empty").string()));
    EXPECT_FALSE(isPathExists((dir / "missing").string()));
    EXPECT_TRUE(checkFileSize((dir / "hundred").string(), 100));
    EXPECT_FALSE(checkFileSize((dir / "hundred").string(), 101));
    EXPECT_FALSE(checkFileSize((dir / "missing").string(), 0));
    // Up to 16 bytes of difference pass: 100 - 84 is 16, 100 - 83 is 17. An empty file fails even
    // when 0 is expected.
    EXPECT_TRUE(FileUtils::checkNormalizedSize((dir / "hundred").string(), 84));
    EXPECT_FALSE(FileUtils::checkNormalizedSize((dir / "hundred").string(), 83));
    EXPECT_FALSE(FileUtils::checkNormalizedSize((dir / "empty").string(), 0));

    // Sparse files, so the 1 GiB limit costs no disk.
    fs::path big = dir / "big";
    { std::ofstream touch(big); }
    // 1073741824 is 1024^3; the limit itself is refused and one byte less passes. resize_file
    // needs an existing file, which the line above creates.
    fs::resize_file(big, 1073741824);
    EXPECT_FALSE(check_file_size(big.string()));
    fs::resize_file(big, 1073741823);
    EXPECT_TRUE(check_file_size(big.string()));
    EXPECT_TRUE(check_file_size((dir / "missing").string()));
}

TEST_F(FileUtilsTest, FingerprintsKeepTheirStoredForm) {
    // The outer hash covers MD5_, the MD5 of the content and its length, 5 for hello. Bytes that
    // are not valid UTF-8 put (null) in place of the inner hash, so the three below give
    // MD5_(null)_3.
    EXPECT_EQ(FileUtils::dataMD5({'h', 'e', 'l', 'l', 'o'}), md5("MD5_" + md5("hello") + "_5"));
    EXPECT_EQ(FileUtils::dataMD5({0xFF, 0x00, 0x80}), md5("MD5_(null)_3"));

    std::string text;
    for (int i = 0; i < 10000; ++i) text += static_cast<char>('a' + i % 26);
    { std::ofstream(dir / "long.txt", std::ios::binary) << text; }
    // The inner hash covers the first 4096 bytes, but the length is that of the whole file. Two
    // files of equal size that differ further on therefore share a fingerprint.
    EXPECT_EQ(FileUtils::fileMD5((dir / "long.txt").string()), md5("MD5_" + md5(text.substr(0, 4096)) + "_10000"));
    EXPECT_EQ(FileUtils::fileMD5((dir / "missing").string()), md5("ERROR GETTING FILE MD5"));
}

TEST_F(FileUtilsTest, ContentDigestTellsEqualSizedBinariesApart) {
    writeBytes(dir / "one.bin", 5000, static_cast<char>(0xFF));
    writeBytes(dir / "two.bin", 5000, static_cast<char>(0xFE));
    std::string one = (dir / "one.bin").string();
    std::string two = (dir / "two.bin").string();
    // Neither 0xFF nor 0xFE occurs in UTF-8, so both files reduce to MD5_(null)_5000 and match.
    // The content digest works on the raw bytes and separates them.
    EXPECT_EQ(FileUtils::fileMD5(one), FileUtils::fileMD5(two));
    ASSERT_TRUE(FileUtils::fileContentDigest(one));
    EXPECT_NE(FileUtils::fileContentDigest(one), FileUtils::fileContentDigest(two));
    EXPECT_EQ(FileUtils::fileContentDigest(one), FileUtils::dataContentDigest(ByteBuffer(5000, 0xFF)));
    EXPECT_EQ(FileUtils::dataContentDigest({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(FileUtils::fileContentDigest((dir / "missing").string()), std::nullopt);
}

TEST_F(FileUtilsTest, MimeTableLookups) {
    // Blank lines and lines without a colon are skipped, and text after a second colon is ignored.
    // A repeated extension takes the later type. The row that starts with a star serves unknown
    // extensions, the row whose type is a star serves unknown types.
    FileUtils table = FileUtils::fromTableText("png:image/png\r\n\nnocolon\njpeg:image/jpeg\njpg:image/jpeg\n"
                                               "png:image/x-png:extra\n*:application/octet-stream\nbin:*\n");
    EXPECT_EQ(table.mimetypefromExtension("png"), "image/x-png");
    EXPECT_EQ(table.mimetypefromExtension("jpg"), "image/jpeg");
    EXPECT_EQ(table.mimetypefromExtension("unknown"), "application/octet-stream");
    // Two extensions share this type and the later row wins. image/png still leads to png although
    // that extension now maps to image/x-png, as the two directions are looked up separately.
    EXPECT_EQ(table.extensionformime("image/jpeg"), "jpg");
    EXPECT_EQ(table.extensionformime("image/png"), "png");
    EXPECT_EQ(table.extensionformime("video/unknown"), "bin");
    EXPECT_EQ(table.mimeTypes().count("nocolon"), 0u);

    FileUtils bare = FileUtils::fromTableText("png:image/png\n");
    EXPECT_EQ(bare.mimetypefromExtension("gif"), std::nullopt);
    EXPECT_EQ(bare.extensionformime("image/gif"), std::nullopt);

    FileUtils& shipped = FileUtils::sharedManager();
    EXPECT_EQ(shipped.mimetypefromExtension("png"), "image/png");
    EXPECT_EQ(shipped.mimetypefromExtension("pdf"), "application/pdf");
    EXPECT_EQ(shipped.mimetypefromExtension("nosuchext"), "application/octet-stream");
    EXPECT_EQ(shipped.extensionformime("image/png"), "png");
    EXPECT_EQ(shipped.extensionformime("image/jpeg"), "jpg");
    EXPECT_EQ(shipped.extensionformime("text/plain"), "txt");
    EXPECT_EQ(shipped.extensionformime("application/x-unknown"), "bin");
}

TEST_F(FileUtilsTest, ZipHandlesEntriesThatLookLikeOptions) {
    fs::path folder = dir / "to zip";
    fs::create_directories(folder / "sub");
    // A name that begins with a dash could be read by a command-line tool as an option, so these
    // files must come out of the archive under their own names.
    writeBytes(folder / "-T", 3);
    writeBytes(folder / "--help.txt", 4);
    writeBytes(folder / "plain.txt", 5);
    writeBytes(folder / "sub" / "inner.txt", 6);
    fs::path archive = dir / "out.zip";
    writeBytes(archive, 10);  // a stale archive is replaced, not appended to
    ASSERT_TRUE(zipDirectory(folder, archive));
    // -Z1 prints one entry name per line; the line feed in the names sought below ties the match
    // to the end of a name.
    auto listing = testsupport::runCommand("unzip -Z1 '" + archive.string() + "'");
    ASSERT_EQ(listing.status, 0) << listing.output;
    for (const char* name : {"-T\n", "--help.txt\n", "plain.txt\n", "sub/inner.txt\n"})
        EXPECT_NE(listing.output.find(name), std::string::npos) << name << " in " << listing.output;
    EXPECT_EQ(listing.output.find("./"), std::string::npos);

    fs::path unpacked = dir / "unpacked";
    ASSERT_EQ(testsupport::runCommand("unzip -q '" + archive.string() + "' -d '" + unpacked.string() + "'").status, 0);
    EXPECT_EQ(fs::file_size(unpacked / "-T"), 3u);
    EXPECT_EQ(fs::file_size(unpacked / "sub" / "inner.txt"), 6u);

    EXPECT_FALSE(zipDirectory(dir / "no such folder", dir / "none.zip"));
}

TEST_F(FileUtilsTest, LinksAndCardCodes) {
    open_link("example.org/page");
    open_link("someone@example.org");
    open_link("mailto:someone@example.org");
    open_link("https://example.org");
    // With this bit set, the host answers yes to the setting check and the link is opened in the
    // background; the first link above went out with false.
    host->settings = 4096;
    open_link("http://back.example.org");
    ASSERT_EQ(host->opened.size(), 5u);
    EXPECT_EQ(host->opened[0], std::make_pair(std::string("http://example.org/page"), false));
    EXPECT_EQ(host->opened[1].first, "mailto:someone@example.org");
    EXPECT_EQ(host->opened[2].first, "mailto:someone@example.org");
    EXPECT_EQ(host->opened[3].first, "https://example.org");
    EXPECT_EQ(host->opened[4], std::make_pair(std::string("http://back.example.org"), true));

    // A scheme in capitals is the scheme; the link is handed on as written.
    open_link("HTTPS://UPPER.TEST/X");
    ASSERT_EQ(host->opened.size(), 6u);
    EXPECT_EQ(host->opened[5].first, "HTTPS://UPPER.TEST/X");
    // Taking the entry off brings the count back to five, so the next size check shows that none
    // of the refused links reached the host.
    host->opened.pop_back();

    // Other schemes are not made into web addresses; a host and port is one.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "JavaScript:void(0)", "ftp://x.test/",
                                "data:text/html,hi", "smb://share/x"})
        open_link(refused);
    EXPECT_EQ(host->opened.size(), 5u);
    open_link("example.org:8080/page");
    ASSERT_EQ(host->opened.size(), 6u);
    EXPECT_EQ(host->opened[5].first, "http://example.org:8080/page");
    host->opened.pop_back();

    // The import scheme is not passed to openURL. A code that can be read shows the progress
    // panel; 1:2 is too short, so the counter stays at 1.
    open_link("sorvanta://import?card=1:ff:1000");
    EXPECT_EQ(host->progressShown, 1);
    open_link("sorvanta://import?card=1:2");
    EXPECT_EQ(host->progressShown, 1);
    EXPECT_EQ(host->opened.size(), 5u);

    EXPECT_EQ(encodeCard("1:ff:1000"), (std::vector<uint32_t>{1, 255, 4096}));
    EXPECT_EQ(decodeCard({1, 255, 4096}), "1:ff:1000");
    // Two parts are too few and eleven too many. Parts are hexadecimal, 1f giving 31, and a part
    // that cannot be read, such as zz or an empty one, counts as 0 without failing the code.
    EXPECT_EQ(encodeCard("1:2"), std::nullopt);
    EXPECT_EQ(encodeCard("1:2:3:4:5:6:7:8:9:a:b"), std::nullopt);
    EXPECT_EQ(encodeCard("zz:1f:"), (std::vector<uint32_t>{0, 31, 0}));
    EXPECT_EQ(decodeCard({0xFFFFFFFF, 0}), "ffffffff:0");
}

TEST_F(FileUtilsTest, EmailPattern) {
    // The last label needs at least two letters and no digit, so b.c and o2g fail, and a blank or
    // line feed rules the text out. Elsewhere the pattern is loose: a second @ passes, and so does
    // the label -x-.
    const std::pair<const char*, bool> cases[] = {
        {"a@b.co", true},           {"first.last@mail.example.org", true}, {"a@b@c.example.com", true},
        {"a@b.c", false},           {"a@example", false},                  {"@example.org", false},
        {"a@exa mple.org", false},  {"a@example.o2g", false},              {"line\nbreak@example.org", false},
        {"a@-x-.info", true},       {"a@.org", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(NSStringIsValidEmail(text), expected) << text;
}

TEST_F(FileUtilsTest, SoundsListPutsTheChosenSoundFirst) {
    fs::path sounds = plat::folders::home() / "Library/Sounds";
    fs::create_directories(sounds);
    for (const char* name : {"Bell.aiff", "Chime.aiff", "notes.txt"}) writeBytes(sounds / name, 1);
    host->sound = "Chime";
    // The chosen sound leads and is not listed again, two fixed entries follow, then the rest.
    // Extensions are cut off, and notes.txt is left out.
    EXPECT_EQ(soundsList(), (std::vector<std::string>{"Chime", "DefaultSoundName", "None", "Bell"}));
    fs::remove_all(plat::folders::home() / "Library");
}

TEST_F(FileUtilsTest, OpenPanelFiltersByExtension) {
    host->panelChoice = {"/x/a.PNG", "/x/b.txt", "/x/c.jpg"};
    std::vector<std::string> handed;
    FileUtils::showPanelWithTypes(imageTypes(), [&](const std::string& p) { handed.push_back(p); });
    // Extensions are compared without regard to case, so a.PNG passes; an empty type list, below,
    // lets the three files through.
    EXPECT_EQ(handed, (std::vector<std::string>{"/x/a.PNG", "/x/c.jpg"}));
    handed.clear();
    FileUtils::showPanelWithTypes({}, [&](const std::string& p) { handed.push_back(p); });
    EXPECT_EQ(handed.size(), 3u);
}
