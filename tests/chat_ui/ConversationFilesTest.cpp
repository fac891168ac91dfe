// Sending files and pictures from the conversation screen: the documents'
// size texts, pictures scaled and encrypted into the file store (the test
// service) before the message naming them goes out, documents posted to the
// peer and stored only on the service's "ok", and the faults mended: a
// failed upload ends failed and is uploaded again on a resend, a list of
// files goes on past a failed picture, group pictures carry milliseconds and
// a file of 1 GiB or more is refused before it is read.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "AlertRecorder.h"
#include "ConversationSipFixture.h"
#include "bizcard/businessCardUtils.h"
#include "chat/engine/MessageSender.h"
#include "chat/ui/conversation/FileMessageTexts.h"
#include "chat/ui/messagelist/MessageTableItemPhoto.h"
#include "conference/lumConference.h"
#include "foundation/AesHelpers.h"
#include "foundation/DataEncoding.h"
#include "foundation/FileUtilsHost.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/ui/Pasteboard.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/PixelImages.h"
#include "service/HttpClient.h"

namespace {

namespace fs = std::filesystem;
using namespace lumoro;
using Delivery = MessageTableItem::Delivery;

// The tests drive the conversation screen against a local HTTP service that plays both the file
// store and the messaging routes, then read back what it recorded. A file sent is prepared,
// encrypted, uploaded to a bucket, and then named in a posted Base64 message; the fixture's
// helpers undo these steps so that bytes, sizes and kinds can be compared. Sending ends later than
// the call that starts it, so a test pumps until a count or a delivery state is reached before it
// looks. The fixture's failUploads_, asked and sendOnConfirm are shared between the test bodies
// and the callbacks.
constexpr const char* kFilesOneToOnePost = "/v1.4/instant/messaging";
// Documents are posted here even in a one-to-one chat, and so are the pictures and voice messages
// of a wType 3 conversation. Pictures and voice messages of a wType 1 conversation take the route
// above.
constexpr const char* kFilesGroupPost = "/web/ConferenceMessage";
// Serves as the id of the messaging group in openMessagingGroup() and of the conference in
// groupConversation(); each test opens only one of the two.
constexpr const char* kFilesGroup = "0123456789abcdef0123456789abcdef";

TEST(FileMessageTexts, SizeTextsCountKilobytesWithTheirFractionAndTurnToMegabytesAtAThousand) {
    // The unit is 1000 bytes, and the limit applies to the rounded figure: 999,994 bytes are
    // 999.994, shown as 999.99KB, while 999,999 would round to 1000.00 and so turn to 1.00M. Below
    // that the text stays in kilobytes, so 999 bytes read 1.00KB and 41 bytes 0.04KB.
    const std::pair<uint64_t, const char*> cases[] = {
        {594, "0.59KB"},       {41, "0.04KB"},        {999, "1.00KB"},       {999'994, "999.99KB"},
        {999'999, "1.00M"},    {1'000'000, "1.00M"},  {1'500'000, "1.50M"},  {0, "0.00KB"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(FileMessageTexts::sizeText(bytes), text) << bytes;
    // Only the last part of the path goes into the content, so the peer does not learn the
    // sender's folders.
    EXPECT_EQ(FileMessageTexts::documentContent(1'500'000, "/tmp/x/report.pdf"),
              "E-FILE-SIZE:1.50M E-FILE-PATH:report.pdf");
    const std::string name = FileMessageTexts::documentFileName("/tmp/a.b/Report.PDF");
    EXPECT_EQ(name.rfind("file_", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".PDF") << "the extension is kept as it was";
    // The folder a.b has a dot and the file has none. An extension searched for in the whole path
    // would wrongly give the new name one.
    EXPECT_EQ(FileMessageTexts::documentFileName("/tmp/a.b/README").find('.'), std::string::npos);
    // The extension is matched without regard to case, a GIF is kept apart from the other
    // pictures, and an unknown or absent extension falls back to File.
    const std::pair<const char*, SentFileKind> kinds[] = {{"a.png", SentFileKind::Picture},
                                                          {"a.JPG", SentFileKind::Picture},
                                                          {"a.gif", SentFileKind::Gif},
                                                          {"a.mp4", SentFileKind::Video},
                                                          {"a.pdf", SentFileKind::File},
                                                          {"noextension", SentFileKind::File}};
    for (const auto& [path, kind] : kinds) EXPECT_EQ(FileMessageTexts::kindOfPath(path), kind) << path;
}

// Joins the screen to a real qorbUtils and businessCardUtils that talk to the test service and
// keep their files in a temporary folder, so encryption, naming and storing are exercised and only
// the server's answers are made up.
class ConversationFiles : public chatuitest::ConversationSipTest {
protected:
    void SetUp() override {
        ConversationSipTest::SetUp();
        // A fatal assertion in the base's SetUp() only leaves that function, so the failure has to
        // be asked for here to stop this one too.
        if (HasFatalFailure()) return;
        // The file store answers every upload (other paths) with no error.
        service.handleOthers([this](const testsupport::RecordedRequest& request) {
            // An upload is told from other posts by its attached file. What is left gets a 404, so
            // a request nobody planned for cannot pass as a success.
            if (request.method == "POST" && !request.files.empty()) {
                // Counts requests, not files: set to 2, it refuses two uploads with a 500 while
                // going 2, 1, 0, and the third is accepted.
                if (failUploads_ > 0) {
                    --failUploads_;
                    return testsupport::Reply::json({{"errcode", 9}, {"detail", {{"message", "full"}}}}, 500);
                }
                return testsupport::Reply::json({{"errcode", 0}});
            }
            return testsupport::Reply::json({{"error", "no route"}}, 404);
        });
    }
    void TearDown() override {
        ConversationSipTest::TearDown();
        // The variable is put back only after the base has torn down, which may still use the
        // test's folder. An empty oldDataHome_ means that it was not set before, so it is removed
        // rather than set to an empty text.
        if (oldDataHome_) setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
    void adjustLinks(ConversationLinks& links) override {
        fileStore.setMUrlRoot(service.url("/%@/%@"));
        // The standard data folder is the test's own, as the program's cards
        // and its message cells share it.
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldDataHome_ = old;
        // The old value has been copied into a std::string by now; the pointer from getenv() may
        // no longer hold once setenv() has run.
        setenv("XDG_DATA_HOME", files.path().c_str(), 1);
        businessCardUtils::Parts parts;
        // The parts hold plain pointers to the fixture's members, which therefore have to outlive
        // cards.
        parts.applicationFolder = files.path() / "Lumoro Phone";
        parts.downloadsFolder = files.path() / "Downloads";
        parts.fileStore = &fileStore;
        parts.api = &api;
        parts.http = &http;
        // The same name is used in decrypted() and in the expected upload path. With a different
        // one here, neither the key nor the folder would match.
        parts.callId = [] { return std::string("alice"); };
        cards = std::make_unique<businessCardUtils>(std::move(parts));
        // The file store asks cards for its folders while cards points to the file store, so this
        // half of the link can be made only after cards exists.
        fileStore.setFolderOfKind([this](int kind) { return cards->getFolderPathForFileType(kind); });
        cards->createLocalFileBucket();
        links.cards = cards.get();
        links.ownDirectoryId = [] { return std::string("7880001"); };
        // The question is noted before it is answered, so asked also holds those that were
        // declined. The answer comes inside the call, with no dialog to wait for.
        links.confirmFiles = [this](const FileConfirmation& confirmation, std::function<void(bool)> answer) {
            asked.push_back(confirmation);
            answer(sendOnConfirm);
        };
    }
    // Gives copies in the order the service recorded them. The slash on each side of the bucket's
    // name keeps out paths that only begin alike.
    std::vector<testsupport::RecordedRequest> uploads(const std::string& bucket) const {
        std::vector<testsupport::RecordedRequest> found;
        for (const auto& request : service.requests())
            if (request.method == "POST" && request.path.rfind("/" + bucket + "/", 0) == 0) found.push_back(request);
        return found;
    }
    // The uploaded file's bytes, decrypted with its owner's key.
    static std::string decrypted(const testsupport::RecordedRequest& upload) {
        // Looks at the first attached file and needs at least one: uploads() selects by path and
        // does not check that there is a file.
        const auto& file = upload.files.begin()->second;
        // The key is derived from the uploaded name together with the owner, so a file sent under
        // one name but encrypted for another does not come back readable.
        const std::string key = qorbUtils::fileKey(file.filename, "alice");
        auto plain = decryptedDataUsingAESKey1(ByteBuffer(file.content.begin(), file.content.end()),
                                               ByteBuffer(key.begin(), key.end()));
        // A failed decryption gives an empty text, which then fails the caller's comparison or
        // image check.
        return plain ? std::string(plain->begin(), plain->end()) : std::string();
    }
    // The message comes either as a string in a JSON body or as a form field, in Base64 both ways.
    // Where it is missing or does not decode, an empty text goes to the parser, so callers test
    // the result before they use it.
    std::optional<lumMessage> postedMessage(const testsupport::RecordedRequest& request) const {
        std::string encoded;
        const plat::Value json = request.json();
        if (json.is_object() && json.value("message", plat::Value()).is_string())
            encoded = json.at("message").get<std::string>();
        else
            encoded = request.field("message").value_or("");
        return lumMessage::parseMessage(textFromBase64String(encoded).value_or(""));
    }
    fs::path picture(const std::string& name, int width, int height) const {
        auto image = plat::Image::filled({double(width), double(height)}, plat::Color::rgb255(30, 120, 200));
        const fs::path path = files.path() / name;
        // The function returns a value, and gtest's ASSERT macros work only in functions returning
        // void, hence EXPECT.
        EXPECT_TRUE(image->writePNG(path));
        return path;
    }
    fs::path fileOf(const std::string& name, size_t bytes) const {
        const fs::path path = files.path() / name;
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before its path is returned. The known filling lets a test compare decrypted bytes,
        // and under a .png name it makes a picture that does not decode.
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'd');
        return path;
    }
    // Entry 0 of the list is there even when nothing has been sent, so the newest message is entry
    // 1 and an expected count is one more than the messages: 2 after the first.
    MessageTableItemPtr newest() const { return screen->messagesCount() > 1 ? screen->objectAtIndex(1) : nullptr; }
    bool waitForItems(size_t count) {
        // Waits for the exact count and returns as soon as it is met, so it does not notice an
        // item that is added later.
        return uitest::pumpUntil([&] { return screen->messagesCount() == count; }, 15);
    }
    bool waitForDelivery(const MessageTableItemPtr& item, Delivery delivery) {
        // A null item, as newest() gives for an empty conversation, counts as a failure and is not
        // dereferenced.
        return item && uitest::pumpUntil([&] { return item->delivery() == delivery; }, 15);
    }
    int documentRows() const {
        int count = 0;
        // Reads the store, not the list on the screen: a document that is shown but was refused by
        // the service adds nothing here.
        for (const auto& row : store->getAllMessage()) count += row.msgType == 3 ? 1 : 0;
        return count;
    }
    // The agent set up, every post answered "ok", and a messaging group open.
    void openMessagingGroup() {
        // A failed assertion ends only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to end the test as well.
        ASSERT_TRUE(setUpOnUdp());
        service.reply("POST", kFilesOneToOnePost, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
        service.reply("POST", kFilesGroupPost, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
        auto group = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
        group->wType = 1;
        // The group's id on both sides, with wType 1, is what makes this a messaging group; no
        // conference object is attached, unlike in groupConversation().
        group->mLocalUUID = kFilesGroup;
        group->mRemoteUUID = kFilesGroup;
        screen->setCurrentConversation1(group);
        settle();
    }
    std::shared_ptr<TL_conversation> groupConversation() const {
        auto dialog = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
        // A group of the other sort: wType 3 with a conference object. Messages sent here carry
        // the id in mToGroupUUID, where a messaging group has it in mToUUID.
        dialog->wType = 3;
        dialog->conference = lumConference::initWithNewUUID(kFilesGroup);
        dialog->conference->password = "pw";
        dialog->mRemoteUUID = kFilesGroup;
        return dialog;
    }

    // Members are destroyed in reverse order, so cards goes before the fileStore and http it
    // points to, fileStore before the http it refers to, and the folder last of them.
    testsupport::TempDir files;
    HttpClient http;
    qorbUtils fileStore{http};
    std::unique_ptr<businessCardUtils> cards;
    // Atomic, since the test body sets it and the service's request handler counts it down.
    std::atomic<int> failUploads_{0};
    std::vector<FileConfirmation> asked;
    // Read anew at each question, so a test can decline a paste and then accept the same one.
    bool sendOnConfirm = true;
    std::optional<std::string> oldDataHome_;
};

TEST_F(ConversationFiles, APictureByPathIsScaledEncryptedUploadedThenSentAndDataIsSentUnscaled) {
    ASSERT_TRUE(setUpOnUdp());
    service.reply("POST", kFilesOneToOnePost, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
    screen->setCurrentConversation1(bobsConversation());
    settle();

    screen->sendImage(picture("wide.png", 2000, 1000).string(), std::nullopt);
    ASSERT_TRUE(waitForItems(2));
    const auto item = newest();
    ASSERT_TRUE(waitForDelivery(item, Delivery::Sent));
    const auto sent = uploads("msgimage");
    ASSERT_EQ(sent.size(), 1u);
    const auto& file = sent[0].files.begin()->second;
    EXPECT_EQ(file.filename.rfind("imagemsg_", 0), 0u);
    // The folder in the path is computed from the owner and the file's name, so the expected path
    // is built from the name that was received.
    EXPECT_EQ(sent[0].path, "/msgimage/" + qorbUtils::getFolderString("alice", file.filename) + "/" + file.filename);
    const auto uploaded = plat::Image::fromData(decrypted(sent[0]));
    ASSERT_TRUE(uploaded);
    // The longer side is brought to 800 and the shape is kept: 2000 x 1000 times 0.4 gives 800 x
    // 400.
    EXPECT_EQ(uploaded->pixelWidth(), 800);
    EXPECT_EQ(uploaded->pixelHeight(), 400);
    const fs::path kept = cards->getFolderPathForFileType(3) / file.filename;
    // The local copy is measured with ImageMagick, which shows that it is a plain picture file of
    // the scaled size and not the encrypted bytes that were uploaded.
    EXPECT_EQ(testsupport::runCommand("identify -format %wx%h '" + kept.string() + "'").output, "800x400");
    // The cell shows the kept file, decoded at twice its 250 x 125 list size,
    // with its rounded and blurred copies made before the item reached the list.
    const auto photo = std::dynamic_pointer_cast<MessageTableItemPhoto>(item);
    ASSERT_TRUE(photo && photo->originImage());
    EXPECT_NE(photo->originImage(), MessageTableItemPhoto::fallbackPicture());
    EXPECT_EQ(photo->originImage()->pixelWidth(), 500);
    EXPECT_EQ(photo->originImage()->pixelHeight(), 250);
    const PhotoPictures pictures = photo->pictures();
    EXPECT_EQ(pictures.photo, photo->originImage());
    EXPECT_TRUE(pictures.rounded && pictures.blurred);
    EXPECT_EQ(pictures.look.frameSize, photo->blockSize());
    EXPECT_EQ(pictures.look.roundSize, MessageTableItemPhoto::kCornerRadius);
    // The message names the uploaded file, only after it was stored.
    const auto posts = service.requestsTo("POST", kFilesOneToOnePost);
    ASSERT_EQ(posts.size(), 1u);
    const auto wire = postedMessage(posts[0]);
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->mType, 2);
    EXPECT_EQ(wire->mFilename.value_or(""), file.filename);

    // Picture data (a paste) is re-encoded as it is.
    auto data = plat::Image::filled({2000, 1000}, plat::Color::rgb255(200, 30, 30));
    // With no path given, the data goes by the other way in, where the limit of 800 does not
    // apply.
    screen->sendImage(std::nullopt, data->pngData());
    ASSERT_TRUE(waitForItems(3));
    ASSERT_TRUE(waitForDelivery(newest(), Delivery::Sent));
    // Index 1 is the paste, because the scaled picture's upload is still recorded at 0. If the
    // second upload is absent, at() throws and the test fails.
    const auto pasted = plat::Image::fromData(decrypted(uploads("msgimage").at(1)));
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->pixelWidth(), 2000);
    EXPECT_EQ(pasted->pixelHeight(), 1000);
}

TEST_F(ConversationFiles, AFailedFirstPictureOfThreeLetsTheOthersGoAndIsUploadedAgainOnAResend) {
    ASSERT_TRUE(setUpOnUdp());
    service.reply("POST", kFilesOneToOnePost, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
    screen->setCurrentConversation1(bobsConversation());
    settle();
    failUploads_ = 2;  // the file store resends once on an error: both fail

    // The first picture uses up both refusals, its upload and the one retry, so the counter is at
    // 0 when the second begins.
    screen->sendFilesByPath({picture("1.png", 40, 40).string(), picture("2.png", 40, 40).string(),
                             picture("3.png", 40, 40).string()});
    ASSERT_TRUE(waitForItems(4));
    // Three items but two posts: the message of a picture whose upload failed is not posted.
    ASSERT_TRUE(uitest::pumpUntil([&] { return service.requestsTo("POST", kFilesOneToOnePost).size() == 2; }, 15));
    const auto list = screen->messageList();
    // The list runs newest first, so of three pictures the first sent is at 3 and the last at 1.
    EXPECT_EQ(list[3]->delivery(), Delivery::Failed) << "the first picture";
    ASSERT_TRUE(waitForDelivery(list[2], Delivery::Sent));
    ASSERT_TRUE(waitForDelivery(list[1], Delivery::Sent));

    // The refusals are spent, so this upload succeeds and brings the third post. The same item
    // turns from Failed to Sent, with no new one added.
    screen->resendItem(list[3]);
    ASSERT_TRUE(waitForDelivery(list[3], Delivery::Sent));
    EXPECT_EQ(service.requestsTo("POST", kFilesOneToOnePost).size(), 3u);
}

TEST_F(ConversationFiles, ADocumentIsPostedToThePeerAndStoredOnlyOnTheServicesOk) {
    // Both answers are well-formed JSON and differ only in the status inside the body, so it is
    // this text that decides the delivery, not the fact that an answer came.
    service.replySequence("POST", kFilesGroupPost,
                          {testsupport::Reply::json({{"response", {{"status", "fail"}}}}),
                           testsupport::Reply::json({{"response", {{"status", "ok"}}}})});
    screen->setCurrentConversation1(bobsConversation());
    settle();

    const fs::path report = fileOf("report.pdf", 1'500'000);
    screen->sendDocument(report.string());
    ASSERT_TRUE(waitForItems(2));
    const auto item = newest();
    ASSERT_TRUE(waitForDelivery(item, Delivery::Failed));
    EXPECT_EQ(documentRows(), 0);
    const auto sent = uploads("msgfile");
    ASSERT_EQ(sent.size(), 1u) << "the bucket of documents";
    EXPECT_EQ(decrypted(sent[0]), std::string(1'500'000, 'd'));
    auto posts = service.requestsTo("POST", kFilesGroupPost);
    ASSERT_EQ(posts.size(), 1u);
    // The field is called group_uuid, yet for a one-to-one conversation it carries the peer.
    EXPECT_EQ(posts[0].field("group_uuid").value_or(""), "bob");
    const auto wire = postedMessage(posts[0]);
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->mType, 3);
    EXPECT_EQ(wire->mFilename.value_or(""), sent[0].files.begin()->second.filename);

    screen->resendItem(item);
    ASSERT_TRUE(waitForDelivery(item, Delivery::Sent));
    EXPECT_EQ(documentRows(), 1);
    EXPECT_EQ(uploads("msgfile").size(), 1u) << "the file was stored: only the post goes again";
    // The row exists only since the accepted post, so its id is read from the item here and not
    // before the resend.
    EXPECT_EQ(store->getMessageByID(item->storedRowId())->msgState, 2) << "read again, it is sent, not uploading";
}

// A messaging group is a one-to-one conversation of the service whose ids
// are the group's: what is sent there is addressed to the group.
TEST_F(ConversationFiles, PicturesDocumentsAndVoiceMessagesOfAMessagingGroupGoToTheGroup) {
    ASSERT_NO_FATAL_FAILURE(openMessagingGroup());

    // Each send is waited for before the next one starts, which fixes the order of the posts that
    // are compared below by index.
    screen->sendImage(picture("group.png", 60, 30).string(), std::nullopt);
    ASSERT_TRUE(waitForItems(2));
    ASSERT_TRUE(waitForDelivery(newest(), Delivery::Sent));
    screen->sendAudio(fileOf("recording.m4a", 4000).string());
    ASSERT_TRUE(waitForItems(3));
    ASSERT_TRUE(waitForDelivery(newest(), Delivery::Sent));
    const auto posts = service.requestsTo("POST", kFilesOneToOnePost);
    ASSERT_EQ(posts.size(), 2u);
    const std::vector<int> kinds = {2, 1};  // picture, voice
    for (size_t i = 0; i < posts.size(); ++i) {
        const auto wire = postedMessage(posts[i]);
        ASSERT_TRUE(wire);
        EXPECT_EQ(wire->mType, kinds[i]);
        EXPECT_EQ(wire->mToUUID.value_or(""), kFilesGroup);
    }

    screen->sendDocument(fileOf("notes.txt", 594).string());
    ASSERT_TRUE(waitForItems(4));
    ASSERT_TRUE(waitForDelivery(newest(), Delivery::Sent));
    const auto documents = service.requestsTo("POST", kFilesGroupPost);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].field("group_uuid").value_or(""), kFilesGroup);
    EXPECT_EQ(postedMessage(documents[0])->mType, 3);
    // Every kind is stored in the group's one conversation: its ids, none of the sender's own.
    const auto rows = store->getAllMessage();
    // The picture, the voice message and the document each leave one row.
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.localUuid, kFilesGroup) << "a row of kind " << row.msgType << " left the group's conversation";
        EXPECT_EQ(row.remoteUuid, kFilesGroup) << row.msgType;
    }
}

// Picked messages of mixed kinds forwarded into the group reach the
// service in their order, a text after a document after its post, not
// before the document's upload has ended.
TEST_F(ConversationFiles, ForwardedMessagesOfMixedKindsArePostedInTheirOrder) {
    ASSERT_NO_FATAL_FAILURE(openMessagingGroup());
    // A forwarded message carries a file's name and not its contents, so both files are first put,
    // under those names, into the folders that cards gives for kinds 13 and 3.
    const fs::path document = cards->getFolderPathForFileType(13) / "file_plan.pdf";
    // The 300,000 bytes agree with the 300.00KB in the forwarded message's content.
    std::ofstream(document, std::ios::binary) << std::string(300000, 'p');
    const fs::path photo = cards->getFolderPathForFileType(3) / "imagemsg_ridge.jpg";
    fs::copy_file(picture("ridge.png", 80, 60), photo);
    auto fileMessage = [](int32_t type, const std::string& name, const std::string& content) {
        lumMessage message = lumMessage::initTextMessageWithContent(content);
        message.mType = type;
        message.mFilename = name;
        return message;
    };

    screen->forwardServiceMessages({fileMessage(3, "file_plan.pdf", "E-FILE-SIZE:300.00KB E-FILE-PATH:plan.pdf"),
                                    lumMessage::initTextMessageWithContent("after the document"),
                                    fileMessage(2, "imagemsg_ridge.jpg", ""),
                                    lumMessage::initTextMessageWithContent("after the picture")});
    // Lists the posts of both routes in one sequence, since the document takes one route and the
    // picture the other. A text is shown by its content, other kinds by their number, and a
    // message that does not parse as "?".
    auto postedKinds = [&] {
        std::vector<std::string> kinds;
        for (const auto& request : service.requests()) {
            if (request.method != "POST" || (request.path != kFilesOneToOnePost && request.path != kFilesGroupPost)) continue;
            const auto wire = postedMessage(request);
            kinds.push_back(!wire ? "?" : wire->mType == 0 ? wire->mContent.value_or("") : std::to_string(wire->mType));
        }
        return kinds;
    };
    // Waits only for the number of posts, so that a wrong order shows in the comparison below
    // instead of as a timeout.
    ASSERT_TRUE(uitest::pumpUntil([&] { return postedKinds().size() == 4; }, 20)) << postedKinds().size();
    EXPECT_EQ(postedKinds(), (std::vector<std::string>{"3", "after the document", "2", "after the picture"}));
}

TEST_F(ConversationFiles, FilesOfAGibibyteAreRefusedUnreadAndNoFilesAreNotSent) {
    auto alerts = std::make_shared<foundationtest::AlertRecorder>();
    // The host is shared by the whole process, so the recorder is taken out again at the end of
    // the test.
    FileUtilsHost::install(alerts);
    screen->setCurrentConversation1(bobsConversation());
    settle();
    const fs::path huge = files.path() / "huge.bin";
    {
        const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // 5 shifted by 30 is 5 GiB, well past the limit. The widening to off_t comes before the
        // shift, because the result does not fit a 32-bit int.
        ASSERT_EQ(::ftruncate(fd, off_t(5) << 30), 0);  // sparse: nothing is written
        ::close(fd);
    }
    bool done = false;
    screen->sendDocument(huge.string(), [&] { done = true; });
    // Checked without pumping: the refusal has to call the completion before sendDocument()
    // returns, and a caller going through a list relies on being called even then.
    EXPECT_TRUE(done);
    const fs::path fifo = files.path() / "pipe.png";
    // Opening a FIFO for reading normally blocks until there is a writer, and here there is none,
    // so a send that opened it before checking its type would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path fake = fileOf("fake.png", 100);
    int completions = 0;
    // Four paths, each sent as a picture and as a document, make the 8 completions awaited below:
    // a refused send has to report its end too.
    for (const fs::path& path : {fifo, fake, files.path(), files.path() / "gone.pdf"}) {
        screen->sendImage(path.string(), std::nullopt, [&] { ++completions; });
        screen->sendDocument(path.string(), [&] { ++completions; });
    }
    ASSERT_TRUE(uitest::pumpUntil([&] { return completions == 8; }, 15));
    settle();
    // Entry 0 and one document: fake.png does not decode as a picture but is an ordinary file, so
    // only its sending as a document goes through.
    EXPECT_EQ(screen->messagesCount(), 2u) << "only the fake picture's document is shown";
    EXPECT_TRUE(uploads("msgimage").empty());
    // Only the oversized file brings an alert; the FIFO, the folder and the absent file are turned
    // down without one.
    ASSERT_EQ(alerts->texts().size(), 1u);
    EXPECT_NE(alerts->texts()[0].find("huge.bin"), std::string::npos) << "the refused file is named";

    // Pasted alone, whatever its name: the alert before any question, nothing
    // read. Two pasted files are asked about, then both named in one alert.
    screen->takeFiles();
    // The fake picture's document may still be on its way: only the pastes count.
    ASSERT_TRUE(uitest::pumpUntil([&] { return uploads("msgfile").size() == 1; }, 15));
    const fs::path hugePicture = files.path() / "huge.png";
    // A second name for the same 5 GiB without a copy, this time with a picture's extension, to
    // show that the size is checked for pictures as well.
    fs::create_hard_link(huge, hugePicture);
    const struct {
        // One oversized file is refused before any question, so 0 are expected; two files together
        // are asked about once, and the sizes come up only after the answer.
        std::vector<std::string> paths;
        size_t questions;
    } pastes[] = {{{huge.string()}, 0}, {{hugePicture.string()}, 0}, {{hugePicture.string(), huge.string()}, 1}};
    for (const auto& paste : pastes) {
        asked.clear();
        // Alerts pile up over the whole test, so each paste is measured against the count just
        // before it.
        const size_t before = alerts->texts().size();
        plat::Pasteboard::general().setFilePaths(paste.paths);
        // True says that the paste was dealt with as files, not that something was sent; here
        // everything is refused.
        EXPECT_TRUE(screen->bottomView()->pasteTaken());
        ASSERT_TRUE(uitest::pumpUntil([&] { return alerts->texts().size() == before + 1; }, 15)) << paste.paths.size();
        EXPECT_EQ(asked.size(), paste.questions);
        for (const auto& path : paste.paths)
            EXPECT_NE(alerts->texts().back().find(fs::path(path).filename().string()), std::string::npos);
    }
    // A FIFO or a folder pasted alone: nothing asked, nothing read.
    asked.clear();
    for (const fs::path& odd : {fifo, files.path()}) {
        plat::Pasteboard::general().setFilePaths({odd.string()});
        EXPECT_TRUE(screen->bottomView()->pasteTaken());
    }
    settle();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(screen->messagesCount(), 2u);
    EXPECT_TRUE(uploads("msgimage").empty());
    // Still the one upload from before the pastes, the fake picture's document.
    EXPECT_EQ(uploads("msgfile").size(), 1u);
    FileUtilsHost::install(nullptr);
}

TEST_F(ConversationFiles, AGroupPictureIsStampedInMillisecondsAndPostedToTheGroup) {
    // In this answer the status stands at the top level, not within "response" as in the document
    // tests; it is accepted in both places.
    service.reply("POST", kFilesGroupPost, testsupport::Reply::json({{"status", "ok"}}));
    screen->setCurrentConversation1(groupConversation());
    settle();
    // Taken from the millisecond clock before the send. A stamp in seconds would be about a
    // thousand times smaller and fail the comparison below.
    const int64_t before = sqlBase::getCurrentTimeMsg();
    screen->sendImage(picture("group.png", 60, 30).string(), std::nullopt);
    ASSERT_TRUE(waitForItems(2));
    ASSERT_TRUE(waitForDelivery(newest(), Delivery::Sent));
    EXPECT_GE(newest()->message1()->mCreateTime, before);
    const auto wire = postedMessage(service.requestsTo("POST", kFilesGroupPost).at(0));
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->mType, 2);
    // The conference's id travels in mToGroupUUID, not in mToUUID as for a messaging group.
    EXPECT_EQ(wire->mToGroupUUID.value_or(""), kFilesGroup);
    EXPECT_EQ(uploads("msgimage").size(), 1u);
}

TEST_F(ConversationFiles, AVoiceMessageIsStampedInMillisecondsUploadedThenPostedToTheGroup) {
    service.reply("POST", kFilesGroupPost, testsupport::Reply::json({{"status", "ok"}}));
    screen->setCurrentConversation1(groupConversation());
    settle();
    const int64_t before = sqlBase::getCurrentTimeMsg();
    screen->sendAudio(fileOf("recording.m4a", 4000).string());
    ASSERT_TRUE(waitForItems(2));
    ASSERT_TRUE(waitForDelivery(newest(), Delivery::Sent));
    EXPECT_GE(newest()->message1()->mCreateTime, before);
    const auto wire = postedMessage(service.requestsTo("POST", kFilesGroupPost).at(0));
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->mType, 1);
    // The item's own stamp was checked above; this is the one the receiver reads, after encoding
    // and posting.
    EXPECT_GE(wire->mCreateTime, before) << "milliseconds on the wire too";
    // Asserted before the next line indexes the list, which must not be empty there.
    ASSERT_EQ(uploads("msgvoice").size(), 1u);
    EXPECT_EQ(decrypted(uploads("msgvoice")[0]), std::string(4000, 'd'));
}

// Dropped files go without a question, in order; a chat that cannot send takes none.
TEST_F(ConversationFiles, DroppedFilesGoUnaskedAndAChatThatCannotSendRefusesThem) {
    ASSERT_TRUE(setUpOnUdp());
    service.reply("POST", kFilesOneToOnePost, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
    service.reply("POST", kFilesGroupPost, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
    auto bob = bobsConversation();
    screen->setCurrentConversation1(bob);
    // The drop below is handed the conversation and not the screen, so takeFiles() is called on
    // the screen first, as it is before the pastes in the other tests.
    screen->takeFiles();
    settle();
    DraggedFiles dropped;
    dropped.fileNames = {picture("dropped.png", 50, 50).string(), fileOf("dropped.pdf", 300).string()};
    EXPECT_TRUE(MessageSender::sendDraggedFiles(dropped, bob, false));
    ASSERT_TRUE(waitForItems(3));
    // The document is the second file and gets its row only after the service's ok, so by then
    // both uploads have been recorded.
    ASSERT_TRUE(uitest::pumpUntil([&] { return documentRows() == 1; }, 15));
    EXPECT_TRUE(asked.empty()) << "a drop asks nothing";
    std::vector<std::string> buckets;
    // The bucket is the first part of the path: in "/msgimage/..." the second slash is at 9, so 8
    // characters from position 1 are taken.
    for (const auto& request : service.requests())
        if (!request.files.empty()) buckets.push_back(request.path.substr(1, request.path.find('/', 1) - 1));
    EXPECT_EQ(buckets, (std::vector<std::string>{"msgimage", "msgfile"}));

    // A secret chat whose key is not yet agreed cannot send: nothing goes.
    service.clearRequests();
    auto secret = TL_conversation::create(TL_peerSecret::create(9), 0, 0, 0, nullptr, 0, 0, 0);
    // The refusal shows in the return value; the unchanged count of 3 and the empty bucket then
    // confirm that no part of the drop was begun.
    EXPECT_FALSE(MessageSender::sendDraggedFiles(dropped, secret, false));
    settle();
    EXPECT_EQ(screen->messagesCount(), 3u);
    EXPECT_TRUE(uploads("msgimage").empty());
}

TEST_F(ConversationFiles, TheAttachButtonsChosenFilesGoInOrderAndACancelSendsNothing) {
    // The attach menu's first entry, "Local Picture", as a click in the menu runs it.
    auto chooseLocalPicture = [&] { screen->bottomView()->attachMenu()->items().at(0)->action()(std::any()); };
    service.reply("POST", kFilesGroupPost, testsupport::Reply::json({{"status", "ok"}}));
    screen->setCurrentConversation1(groupConversation());
    settle();
    // Empty stands for a cancel. The handler holds this by reference, so filling it later changes
    // what the next panel answers without installing a new handler.
    std::vector<fs::path> answer;
    plat::OpenPanel::setShownHandler([&](plat::OpenPanel& panel) {
        if (answer.empty()) panel.cancel();
        else panel.choose(answer);
    });
    chooseLocalPicture();
    // Waits until the panel has been made and closed again; without this the count below could be
    // read before the cancel had happened.
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->attachPanel() && !screen->attachPanel()->isVisible(); }, 15));
    settle();
    EXPECT_EQ(screen->messagesCount(), 1u);

    answer = {picture("a.png", 20, 20), picture("b.png", 20, 20)};
    chooseLocalPicture();
    ASSERT_TRUE(waitForItems(3));
    ASSERT_TRUE(uitest::pumpUntil([&] { return service.requestsTo("POST", kFilesGroupPost).size() == 2; }, 15));
    // The handler refers to local variables of this test, so it is removed before they go out of
    // scope.
    plat::OpenPanel::setShownHandler({});
    EXPECT_EQ(uploads("msgimage").size(), 2u);
}

// Pasted files by kind: the question asked, its picture, and what goes on Send.
TEST_F(ConversationFiles, PastedFilesAskByKindAndGoAsTheirKindOnlyOnSend) {
    screen->setCurrentConversation1(bobsConversation());
    screen->takeFiles();
    settle();
    const fs::path gif = files.path() / "moving.gif";
    ASSERT_TRUE(plat::Image::filled({90, 60}, plat::Color::rgb255(9, 9, 9))->writePNG(files.path() / "still.png"));
    // ImageMagick turns the PNG into a real GIF, so the contents agree with the extension. The
    // test stops here if that fails.
    ASSERT_EQ(testsupport::runCommand("convert '" + (files.path() / "still.png").string() + "' '" + gif.string() + "'")
                  .status,
              0);
    const fs::path movie = files.path() / "clip.mp4";
    // The clip depends on ffmpeg. Where it cannot be made, the video case is left out and the
    // others still run.
    const bool haveMovie = testsupport::runCommand("ffmpeg -loglevel error -f lavfi -i testsrc=size=160x120:rate=10 -t 1 "
                                                   "-pix_fmt yuv420p '" + movie.string() + "'")
                               .status == 0;
    // One paste and what is expected of it: the question, whether it shows a picture, and the
    // bucket of each upload.
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::string message;
        bool icon;
        std::vector<std::string> buckets;  // of the uploads, in order
    };
    // Only still pictures go to msgimage; a GIF, a video and a PDF go to msgfile. Several files
    // get a single question with their number and no icon, even when a picture is among them.
    const std::vector<Case> cases = {
        {"two files", {picture("p1.png", 30, 30).string(), fileOf("n.pdf", 10).string()},
         "Send 2 files from the clipboard?", false, {"msgimage", "msgfile"}},
        {"a PNG", {picture("wide.png", 300, 100).string()}, LocalizedStringTable::lookup("Conversation.Confirm.SendThisPicture"),
         true, {"msgimage"}},
        {"a GIF", {gif.string()}, LocalizedStringTable::lookup("Conversation.Confirm.SendThisGif"), true, {"msgfile"}},
        {"a PDF", {fileOf("paper.pdf", 2000).string()}, LocalizedStringTable::lookup("Conversation.Confirm.SendThisFile"),
         false, {"msgfile"}},
    };
    std::vector<Case> all = cases;
    if (haveMovie)
        all.push_back({"an MP4", {movie.string()}, LocalizedStringTable::lookup("Conversation.Confirm.SendThisVideo"), true,
                       {"msgfile"}});
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        asked.clear();
        // Cancelled first: nothing goes.
        sendOnConfirm = false;
        const size_t before = screen->messagesCount();
        plat::Pasteboard::general().setFilePaths(c.paths);
        EXPECT_TRUE(screen->bottomView()->pasteTaken());
        settle();
        EXPECT_EQ(screen->messagesCount(), before);
        // One question for the whole paste, also when it holds two files.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].message, c.message);
        EXPECT_EQ(bool(asked[0].icon), c.icon);
        // The icon measures 70 x 70 whatever the source: the PNG is 300 x 100, the GIF 90 x 60 and
        // the clip 160 x 120.
        if (asked[0].icon) EXPECT_EQ(asked[0].icon->size(), (plat::Size{70, 70}));
        // Then sent.
        sendOnConfirm = true;
        // The pasteboard still holds the same files, so this repeats the paste that was declined,
        // now with the answer yes.
        EXPECT_TRUE(screen->bottomView()->pasteTaken());
        ASSERT_TRUE(waitForItems(before + c.buckets.size()));
        // The items show up before their uploads have ended, so the uploads are awaited
        // separately. The test sets no answer for the message posts and so does not wait for Sent.
        ASSERT_TRUE(uitest::pumpUntil([&] {
            size_t count = 0;
            for (const auto& request : service.requests()) count += request.files.empty() ? 0 : 1;
            return count == c.buckets.size();
        }, 15));
        std::vector<std::string> buckets;
        for (const auto& request : service.requests())
            if (!request.files.empty()) buckets.push_back(request.path.substr(1, request.path.find('/', 1) - 1));
        EXPECT_EQ(buckets, c.buckets);
    }
    // A pasted PNG goes by its data: unscaled.
    plat::Pasteboard::general().setFilePaths({picture("big.png", 1600, 900).string()});
    service.clearRequests();
    EXPECT_TRUE(screen->bottomView()->pasteTaken());
    ASSERT_TRUE(uitest::pumpUntil([&] { return !uploads("msgimage").empty(); }, 15));
    const auto unscaled = plat::Image::fromData(decrypted(uploads("msgimage")[0]));
    ASSERT_TRUE(unscaled);
    // By its path a picture this wide would be brought down to 800, as in the first picture test;
    // the full 1600 shows that the data was sent instead.
    EXPECT_EQ(unscaled->pixelWidth(), 1600);

    // Text, or text before a file with no picture, is the field's to paste.
    asked.clear();
    plat::Pasteboard::general().setString("just words");
    // False leaves the paste to the text field, which would lose it if the screen claimed it.
    EXPECT_FALSE(screen->bottomView()->pasteTaken());
    plat::Pasteboard::general().setContents("words first", {picture("late.png", 10, 10).string()}, nullptr);
    EXPECT_FALSE(screen->bottomView()->pasteTaken());
    // A copied picture asks as a picture.
    plat::Pasteboard::general().setImage(plat::Image::filled({120, 80}, plat::Color::rgb255(1, 2, 3)));
    // Only the question is of interest here, so it is declined and nothing is uploaded.
    sendOnConfirm = false;
    EXPECT_TRUE(screen->bottomView()->pasteTaken());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, LocalizedStringTable::lookup("Conversation.Confirm.SendThisPicture"));
    // A fake picture file is not pasted at all.
    asked.clear();
    plat::Pasteboard::general().setFilePaths({fileOf("fake.png", 64).string()});
    // The paste is still claimed, so the field does not insert anything in its place, but it ends
    // there without a question.
    EXPECT_TRUE(screen->bottomView()->pasteTaken());
    EXPECT_TRUE(asked.empty());
}

}  // namespace
