// Cards and files announced by chat messages, fetched from the loopback file
// store and stored in the local card table.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "BizcardFixture.h"
#include "DocumentsFolderHost.h"
#include "foundation/FileUtilsHost.h"
#include "platform/core/Log.h"
#include "foundation/NotificationCenter.h"
#include "store/DocumentDownloads.h"
#include "store/ReceivedDocuments.h"
#include "store/SettingsArchiver.h"
#include "store/StoreNotices.h"

namespace bizcardtest {
namespace {

// Starts and ends with the JPEG start and end markers but has only text between them, so it cannot
// be decoded. The tests compare the bytes alone. It holds no zero byte, which lets it pass as a C
// string without being cut short.
constexpr const char* kPictureBytes = "\xFF\xD8 a card picture \xFF\xD9";

// The version goes into the file names and the display name, so a stored row shows which file it
// came from: "ab12" and 3 give bizcard_ab12_3.json and "Bob Builder v3". The single phone number
// is what later becomes one contact item.
plat::Value cardFileOf(const std::string& uuid, int version) {
    const std::string file = "bizcard_" + uuid + "_" + std::to_string(version) + ".json";
    return {{"bizcard",
             {{"uuid", uuid},
              {"userid", "7881000002"},
              {"cardtype", "personal"},
              {"type", 1},
              {"version", version},
              {"displayname", "Bob Builder v" + std::to_string(version)},
              {"firstname", "Bob"},
              {"lastname", "Builder"},
              {"bizcardfile", file},
              {"image", "bizcard_" + uuid + "_" + std::to_string(version) + ".jpg"},
              {"contactinfo", {{"Phone", {{{"phoneNumber", "7881000002"}, {"phoneLabel", "work"}}}}}}}}};
}

}  // namespace

// Each helper fills the file store or builds a message, hands it to the card helper and pumps
// until an answer comes. Answers are gathered in a list rather than a single value, so a second
// answer given by then makes a comparison with one element fail.
class ReceivedCardTest : public BizcardTest {
protected:
    // Bob's card of that version in the file store, with its pictures.
    lumoro::lumMessage bobsCard(int version, bool withHeadImage = true) {
        const std::string stem = "bizcard_ab12_" + std::to_string(version);
        storeInFileStore(stem + ".json", plat::writeJson(cardFileOf("ab12", version)), kHolder);
        storeInFileStore(stem + ".jpg", kPictureBytes, kHolder);
        // The name is taken from the program's own rule instead of being spelled out, so this
        // helper follows if the rule changes.
        storeInFileStore(lumoro::businessCardUtils::getBizcardThumbnailFilename(stem + ".jpg"), kPictureBytes, kHolder);
        // The avatar is stored whatever withHeadImage says; the flag only decides whether the
        // message names it. It goes under category 2, unlike the other files, which use the
        // default.
        storeInFileStore("bizcard_ab12_avatar.jpg", kPictureBytes, kHolder, 2);
        lumoro::lumMessage message;
        message.mType = 9;
        message.mFilename = stem + ".json";
        message.mImage = stem + ".jpg";
        if (withHeadImage) message.mHeadImage = "bizcard_ab12_avatar.jpg";
        // In a card message the content is the id under which the files were stored. File messages
        // differ: there the sender's id is in mFromUserId and the content describes the file.
        message.mContent = kHolder;
        message.addField("ab12", "cardid");
        return message;
    }
    // A document message from the holder naming that file; its answers.
    std::vector<int> receiveDocument(const std::string& name, const std::string& content) {
        lumoro::lumMessage message;
        message.mType = 3;
        message.mFilename = name;
        message.mContent = content;
        message.mFromUserId = kHolder;
        std::vector<int> answers;
        cards->receiveFileMessage(message, [&answers](int value) { answers.push_back(value); });
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a timeout the list comes back empty and the caller's own
        // comparison fails too.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !answers.empty(); })) << name;
        return answers;
    }
    int64_t rows(const std::string& where = "") {
        // The condition is appended as it stands, so it must bring its own leading blank, as in "
        // WHERE Type = 1". Without a condition all rows are counted.
        return store->connection().queryInteger("SELECT COUNT(*) FROM BizCardTab" + where, {});
    }
    // `seconds` bounds the wait for the answer: longer for files whose
    // download and decryption a loaded machine drags out.
    std::vector<int> receive(const lumoro::lumMessage& message, double seconds = 15) {
        std::vector<int> answers;
        cards->receiveBizcard(message, [&answers](int value) { answers.push_back(value); });
        // The answer comes after the last download, behind the notifications.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !answers.empty(); }, seconds));
        return answers;
    }
};

TEST_F(ReceivedCardTest, ACardMessageFetchesItsFourFilesStoresOneRowAndAnswersOnceAtTheEnd) {
    // Has to exist before the message is received, or the first notifications would be missed.
    PostedNames posted;
    const std::vector<int> answers = receive(bobsCard(3));
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_EQ(service.requestsTo("GET", "/mobrik/" + lumoro::qorbUtils::getFolderString(kHolder, "bizcard_ab12_3.json") +
                                            "/bizcard_ab12_3.json").size(), 1u);
    size_t gets = 0;
    // Only GETs below /mobrik/ count, so a picture that had to be looked for at the fallback
    // address would not hide a missing request here.
    for (const auto& request : service.requests())
        if (request.method == "GET" && request.path.rfind("/mobrik/", 0) == 0) ++gets;
    EXPECT_EQ(gets, 4u) << "card file, thumbnail, picture and head image";
    // Every file lies decrypted in the card folder.
    EXPECT_EQ(plat::readJson(readFile(inKind(1, "bizcard_ab12_3.json"))), cardFileOf("ab12", 3));
    for (const char* picture : {"bizcard_ab12_3.jpg", "bizcard_ab12_sm_3.jpg", "bizcard_ab12_avatar.jpg"})
        EXPECT_EQ(readFile(inKind(1, picture)), kPictureBytes) << picture;
    EXPECT_EQ(rows(" WHERE Type = 1"), 1);
    EXPECT_EQ(store->getBizcardRecordByUUID("ab12")->displayName, "Bob Builder v3");
    // The order is part of the check: the change of the card is announced first, then its receipt
    // together with the card's information.
    EXPECT_EQ(posted.names, (std::vector<std::string>{"ONBIZCARDCHANGED", "ONRECEIVEBIZCARD+info"}));
    // The card's contact details became its contact items.
    EXPECT_EQ(store->connection().queryInteger("SELECT COUNT(*) FROM BizCardContactInfoTab WHERE Contact_Type = 0", {}),
              1);
}

TEST_F(ReceivedCardTest, ANewerVersionReplacesTheStoredRow) {
    ASSERT_EQ(receive(bobsCard(3)), std::vector<int>{1});
    // Both versions share the uuid "ab12" but have different file names. One row at the end means
    // that the uuid decides which row is replaced, not the file name.
    ASSERT_EQ(receive(bobsCard(4)), std::vector<int>{1});
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(store->getBizcardRecordByUUID("ab12")->versionid, 4);
}

TEST_F(ReceivedCardTest, AFailingCardFileAnswersNoOnceAndStoresNothing) {
    PostedNames posted;
    lumoro::lumMessage message = bobsCard(3);
    // The pictures stay available in the store, so the missing card file alone causes the failure.
    // Without it nothing may be stored, announced or left behind as an empty file.
    message.mFilename = "bizcard_ab12_9.json";  // not in the file store
    EXPECT_EQ(receive(message), std::vector<int>{0});
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(posted.names.empty());
    EXPECT_FALSE(fs::exists(inKind(1, "bizcard_ab12_9.json")));
}

TEST_F(ReceivedCardTest, ACardFileThatIsNoCardAnswersNo) {
    lumoro::lumMessage message = bobsCard(3, false);
    // Takes the place of the real card under the same name. The content is valid JSON, which shows
    // that being readable is not enough: a list is no card.
    storeInFileStore("bizcard_ab12_3.json", "[1,2,3]", kHolder);
    EXPECT_EQ(receive(message), std::vector<int>{0});
    EXPECT_EQ(rows(), 0);
}

TEST_F(ReceivedCardTest, APictureMissingEverywhereStillEndsTheCardOnce) {
    lumoro::lumMessage message = bobsCard(3);
    // The card file and the other pictures are still there; only the head image is missing. The
    // answer stays 1, and it comes only after the fallback address was tried for the missing
    // picture.
    message.mHeadImage = "bizcard_ab12_missing.jpg";
    EXPECT_EQ(receive(message), std::vector<int>{1}) << "the card file is stored; a picture is not the card";
    EXPECT_FALSE(fs::exists(inKind(1, "bizcard_ab12_missing.jpg")));
    EXPECT_EQ(service.requestsTo("GET", "/legacy/bizcard_ab12_missing.jpg").size(), 1u) << "the fallback was asked";
}

TEST_F(ReceivedCardTest, NamesThatLeaveTheCardFolderAreRefused) {
    // A parent path, a subfolder, the bare ".." and a name with a line break. The percent signs in
    // the last are not the reason for its refusal: a name with "%2e%2e" and no line break is
    // accepted in a later test.
    for (const std::string bad : {"../bizcard_x_1.json", "a/b.json", "..", "bizcard_%2e%2e\n_1.json"}) {
        lumoro::lumMessage message;
        message.mType = 9;
        message.mFilename = bad;
        message.mImage = "../../evil.jpg";
        message.mContent = kHolder;
        EXPECT_EQ(receive(message), std::vector<int>{0}) << bad;
    }
    // No request at all means the names are judged before any download starts. That covers the
    // picture's path as well, which would lead out of the card folder.
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_FALSE(fs::exists(appFolder() / "evil.jpg"));
}

TEST_F(ReceivedCardTest, LargeOrStrangeCardFilesAreRefusedQuietly) {
    PostedNames posted;
    lumoro::lumMessage message = bobsCard(3, false);
    // 10,485,760 opening braces. After the first one JSON needs a key or a closing brace, so the
    // text is already wrong at the second character. The time goes into moving and decrypting the
    // file, hence the 90 seconds below.
    storeInFileStore("bizcard_ab12_3.json", std::string(10 * 1024 * 1024, '{'), kHolder);
    EXPECT_EQ(receive(message, 90), std::vector<int>{0}) << "ten megabytes that are no card";
    storeInFileStore("bizcard_ab12_3.json", plat::writeJson(plat::Value{{"bizcard", "a text"}}), kHolder);
    EXPECT_EQ(receive(message), std::vector<int>{0}) << "a card that is no object";
    EXPECT_EQ(rows(), 0);
    // Covers both refusals above, since the listener has been in place from the start of the test.
    EXPECT_TRUE(posted.names.empty());

    // A "%" is a plain character of a name: fetched and kept under it.
    lumoro::lumMessage percent;
    percent.mType = 9;
    percent.mContent = kHolder;
    // This message names no picture and no head image, so the card file alone is enough for the
    // answer 1. Decoding "%2e" to a dot anywhere on the way would make either the fetch or the
    // check of the kept name fail.
    percent.mFilename = "bizcard_a%2e%2e_1.json";
    storeInFileStore(*percent.mFilename, plat::writeJson(cardFileOf("a%2e%2e", 1)), kHolder);
    EXPECT_EQ(receive(percent), std::vector<int>{1});
    EXPECT_TRUE(fs::exists(inKind(1, "bizcard_a%2e%2e_1.json")));
}

// One message and where its file should end up: `content` becomes the message's content, `kind` is
// the number of the folder, and `keptAs` is the name expected there.
struct FileCase {
    const char* name;
    const char* content;
    int kind;
    const char* keptAs;
};

TEST_F(ReceivedCardTest, FileMessagesLandInTheKindFolderOfTheirName) {
    const FileCase cases[] = {{"imagemsg_1.jpg", "", 3, "imagemsg_1.jpg"},
                              {"voicemsg_1.m4a", "", 2, "voicemsg_1.m4a"}};
    for (const FileCase& c : cases) {
        storeInFileStore(c.name, std::string("bytes of ") + c.name, kHolder, 0, c.kind == 13);
        lumoro::lumMessage message;
        // Message types and folder kinds are numbered differently: a file for folder 3 comes in a
        // message of type 2, one for folder 2 in a message of type 1.
        message.mType = c.kind == 3 ? 2 : c.kind == 2 ? 1 : 3;
        message.mFilename = c.name;
        message.mContent = c.content;
        message.mFromUserId = kHolder;
        std::vector<int> answers;
        cards->receiveFileMessage(message, [&answers](int value) { answers.push_back(value); });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !answers.empty(); })) << c.name;
        EXPECT_EQ(answers, std::vector<int>{1}) << c.name;
        EXPECT_EQ(readFile(inKind(c.kind, c.keptAs)), std::string("bytes of ") + c.name) << c.name;
    }
}

TEST_F(ReceivedCardTest, DocumentsGoToTheDocumentsFolderUnderANameOfTheirOwnAndAreFoundThere) {
    const fs::path documents = temp.path() / "Chosen documents";
    // The host is shared by the whole program, so the test takes it off again at its end.
    // Otherwise later tests would go on using a folder that belongs to this one.
    lumoro::FileUtilsHost::install(std::make_shared<foundationtest::DocumentsFolderHost>(documents));
    fs::create_directories(documents);
    // The unnamed stream is destroyed at the end of the statement, which writes the file out and
    // closes it before the first document arrives.
    std::ofstream(documents / "report.pdf") << "the user's own report";
    // Hides the fixture's function of the same name, which takes a card message, so that the calls
    // below read as a remote name and a content.
    auto receive = [&](const std::string& remote, const std::string& content) { return receiveDocument(remote, content); };
    auto gets = [&] {
        size_t count = 0;
        for (const auto& request : service.requests()) count += request.method == "GET";
        return count;
    };
    auto& received = lumoro::ReceivedDocuments::shared();
    // Without a notification service, what the user must know is shown in the program's window too.
    std::vector<std::string> shownInWindow;
    lumoro::StoreNotices::shared().setListener(
        [&](const lumoro::StoreNotice& notice) { shownInWindow.push_back(notice.title + ": " + notice.text); });
    // Anything the listener may have been told on being set is dropped, so that the list compared
    // later holds only this test's notices.
    shownInWindow.clear();
    // Held by a pointer so that the capture can be ended in the middle of the test, before the
    // second one further down begins.
    auto noticed = std::make_unique<plat::log::Capture>();
    auto told = [&](const std::string& notice) {
        return testsupport::pumpUntil([&] { return noticed->contains(notice); });
    };

    // The user's file of that name stays; the document takes the next free name, and the user is told.
    storeInFileStore("file_doc1.pdf", "bytes of the first report", kHolder, 0, true);
    // Two names are at work: "file_doc1.pdf" is the file's name in the store and the key for
    // finding it again, while "report.pdf" from the content is the name wished for on disk. As
    // that one is taken, the file becomes "report (1).pdf".
    EXPECT_EQ(receive("file_doc1.pdf", "E-FILE-SIZE:0.03KB E-FILE-PATH:report.pdf"), std::vector<int>{1});
    EXPECT_EQ(readFile(documents / "report.pdf"), "the user's own report");
    EXPECT_EQ(readFile(documents / "report (1).pdf"), "bytes of the first report");
    EXPECT_EQ(received.fileOf("file_doc1.pdf"), documents / "report (1).pdf");
    EXPECT_TRUE(told("Document saved under another name: \"report.pdf\" was saved as \"report (1).pdf\"."))
        << noticed->joined();

    // A second report of the same name gets a name of its own too.
    storeInFileStore("file_doc2.pdf", "bytes of the second report", kHolder, 0, true);
    EXPECT_EQ(receive("file_doc2.pdf", "E-FILE-SIZE:0.03KB E-FILE-PATH:report.pdf"), std::vector<int>{1});
    EXPECT_EQ(readFile(documents / "report (2).pdf"), "bytes of the second report");

    // The same message again is answered from the saved file, without a download.
    const size_t before = gets();
    EXPECT_EQ(receive("file_doc1.pdf", "E-FILE-SIZE:0.03KB E-FILE-PATH:report.pdf"), std::vector<int>{1});
    // The saved file is found by its remote name, so neither a download nor a "report (3).pdf"
    // results. Looking it up by "report.pdf" would find the user's own file instead.
    EXPECT_EQ(gets(), before);
    EXPECT_FALSE(fs::exists(documents / "report (3).pdf"));

    // A document the store does not have leaves no empty file behind, and the user is told.
    EXPECT_EQ(receive("file_gone.pdf", "E-FILE-SIZE:0.03KB E-FILE-PATH:gone.pdf"), std::vector<int>{0});
    EXPECT_FALSE(fs::exists(documents / "gone.pdf"));
    EXPECT_FALSE(received.fileOf("file_gone.pdf"));
    EXPECT_TRUE(told("Document not saved: \"gone.pdf\" could not be saved: its download failed.")) << noticed->joined();
    noticed.reset();
    EXPECT_EQ(shownInWindow,
              std::vector<std::string>{"Document not saved: \"gone.pdf\" could not be saved: its download failed."})
        << "a document saved under another name is only a desktop notice";
    // The listener writes into a local vector, so it must be removed before the test ends and the
    // vector goes away.
    lumoro::StoreNotices::shared().setListener(nullptr);

    // A saved file the user removed is no longer the message's.
    fs::remove(documents / "report (2).pdf");
    plat::log::Capture log;
    // Asking for the file checks the disk as well: the record made on arrival is not enough once
    // the file itself is gone.
    EXPECT_FALSE(received.fileOf("file_doc2.pdf"));
    EXPECT_TRUE(log.contains("is no longer at")) << log.joined();
    lumoro::FileUtilsHost::install(nullptr);
}

// A document announced larger than the automatic downloads' limit waits
// for the user's Download; that fetches it whatever the limit, and every
// download's course is told (on its way, failed with its reason, arrived).
TEST_F(ReceivedCardTest, ADocumentPastTheAutomaticLimitWaitsForTheUsersDownloadWhichTellsHowItGoes) {
    const fs::path documents = temp.path() / "Documents here";
    lumoro::FileUtilsHost::install(std::make_shared<foundationtest::DocumentsFolderHost>(documents));
    fs::create_directories(documents);
    lumoro::SettingsArchiver& settings = lumoro::SettingsArchiver::instance();
    // The settings outlive this test, so the limit found here is kept and put back after the cases
    // have run.
    const int32_t limitBefore = settings.autoDownloadLimitSize();
    auto& downloads = lumoro::DocumentDownloads::shared();
    std::vector<std::string> told;
    // Identifies the observer: the same pointer is used at the end to remove it, before the vector
    // filled by the callback goes away.
    auto token = std::make_shared<int>();
    lumoro::NotificationCenter::defaultCenter().addObserver(token, lumoro::kDocumentDownloadChanged,
                                                             [&](const lumoro::NotificationEvent& event) {
        // The pointer form of any_cast gives null when the event carries another type, so such an
        // event is skipped instead of throwing.
        if (const auto* name = std::any_cast<std::string>(&event.object)) told.push_back(*name);
    });
    auto gets = [&] {
        size_t count = 0;
        for (const auto& request : service.requests()) count += request.method == "GET";
        return count;
    };
    auto message = [](const std::string& remote, const std::string& content) {
        lumoro::lumMessage made;
        made.mType = 3;
        made.mFilename = remote;
        made.mContent = content;
        made.mFromUserId = kHolder;
        return made;
    };

    // Limits of 10 and 50 MB; announced sizes in millions of bytes and in thousands.
    struct Case {
        int32_t limit;
        std::string remote, content;
        bool fetched;
    };
    // Announced units are decimal and the limits are binary. 10.48M is 10,480,000 bytes and just
    // fits under 10,485,760; 20.00M is over that limit but under 52,428,800; 60.00M is over both.
    // "big" gives no size, and such a document is fetched rather than held back.
    const Case cases[] = {
        {10485760, "file_a.pdf", "E-FILE-SIZE:20.00M E-FILE-PATH:a.pdf", false},
        {10485760, "file_b.pdf", "E-FILE-SIZE:10.48M E-FILE-PATH:b.pdf", true},
        {10485760, "file_c.pdf", "E-FILE-SIZE:999.99KB E-FILE-PATH:c.pdf", true},
        {52428800, "file_d.pdf", "E-FILE-SIZE:20.00M E-FILE-PATH:d.pdf", true},
        {52428800, "file_e.pdf", "E-FILE-SIZE:60.00M E-FILE-PATH:e.pdf", false},
        {10485760, "file_f.pdf", "E-FILE-SIZE:big E-FILE-PATH:f.pdf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        settings.setAutoDownloadLimitSize(c.limit);
        // Every file is in the store, including those that must not be fetched. A file missing
        // from the folder can then only be due to the limit.
        storeInFileStore(c.remote, "bytes of " + c.remote, kHolder, 0, true);
        const size_t before = gets();
        // The answer is 1 even for a document that is held back: the message was handled, and
        // waiting for the user is not a failure.
        EXPECT_EQ(receiveDocument(c.remote, c.content), std::vector<int>{1});
        // The wished name is what follows the last colon: "E-FILE-SIZE:20.00M E-FILE-PATH:a.pdf"
        // gives "a.pdf".
        const std::string local = c.content.substr(c.content.rfind(':') + 1);
        EXPECT_EQ(gets() - before, c.fetched ? 1u : 0u);
        EXPECT_EQ(fs::exists(documents / local), c.fetched);
    }
    settings.setAutoDownloadLimitSize(limitBefore);

    // The user's Download of the waiting one: on its way, then arrived.
    told.clear();
    cards->downloadDocumentOf(message("file_a.pdf", "E-FILE-SIZE:20.00M E-FILE-PATH:a.pdf"));
    // Read before anything is pumped: the state must already say "downloading" when the call
    // returns.
    EXPECT_TRUE(downloads.stateOf("file_a.pdf").downloading);
    // Both conditions are needed, since the file can be on disk before its arrival is told. Two
    // notifications are due, one for the start and one for the end.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fs::exists(documents / "a.pdf") && told.size() == 2; }));
    EXPECT_EQ(readFile(documents / "a.pdf"), "bytes of file_a.pdf");
    EXPECT_EQ(told, (std::vector<std::string>{"file_a.pdf", "file_a.pdf"}));
    EXPECT_FALSE(downloads.stateOf("file_a.pdf").downloading);

    // One the store does not have: failed, with its reason; asked again once it is there, it arrives.
    told.clear();
    const auto gone = message("file_gone.pdf", "E-FILE-SIZE:30.00M E-FILE-PATH:gone.pdf");
    cards->downloadDocumentOf(gone);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return told.size() == 2; }));
    EXPECT_EQ(downloads.stateOf("file_gone.pdf").failure, "its download failed");
    EXPECT_FALSE(fs::exists(documents / "gone.pdf"));
    storeInFileStore("file_gone.pdf", "bytes at last", kHolder, 0, true);
    cards->downloadDocumentOf(gone);
    // The list is not cleared between the two attempts: start and failure, then start and arrival
    // make four. The second attempt must also wipe the reason kept from the first.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fs::exists(documents / "gone.pdf") && told.size() == 4; }));
    EXPECT_EQ(readFile(documents / "gone.pdf"), "bytes at last");
    EXPECT_TRUE(downloads.stateOf("file_gone.pdf").failure.empty());

    // A disk without room for what is announced: told at once, nothing asked of the store.
    const size_t before = gets();
    // 900,000,000 times a million bytes is 900 terabytes, more than the test disk is expected to
    // have free. The failure is read without pumping, as it must be known before any request is
    // sent.
    cards->downloadDocumentOf(message("file_huge.pdf", "E-FILE-SIZE:900000000.00M E-FILE-PATH:huge.pdf"));
    EXPECT_EQ(downloads.stateOf("file_huge.pdf").failure, "the disk has no room for it");
    EXPECT_EQ(gets(), before);
    lumoro::NotificationCenter::defaultCenter().removeObserver(token.get());
    lumoro::FileUtilsHost::install(nullptr);
}

TEST_F(ReceivedCardTest, FileMessagesNamingPathsAreRefused) {
    // The first two names are paths themselves. The next two have a plain name but a wished path
    // in the content that leads out of the folder, so both places must be checked. The last
    // message names nothing.
    for (const auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
             {"../imagemsg_1.jpg", ""}, {"imagemsg/1.jpg", ""}, {"file_1.pdf", "x:../../report.pdf"},
             {"file_1.pdf", "x:.."}, {"", ""}}) {
        EXPECT_EQ(receiveDocument(name, content), std::vector<int>{0}) << name << " " << content;
    }
    EXPECT_EQ(service.requestCount(), 0u);
}

}  // namespace bizcardtest
