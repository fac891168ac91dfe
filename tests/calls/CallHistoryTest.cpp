// The call-history loader on a real store file: the newest 30 rows, newest
// first, their texts and card look-ups, and the party texts made plain.

#include <gtest/gtest.h>

#include "CallScreenFixture.h"
#include <ctime>

#include "calls/CallHistoryRowView.h"
#include "calls/DialogsCallHistoryController.h"
#include "calls/DialogsCallViewController.h"
#include "conference/lumConference.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "calls/PlainPartyText.h"
#include "foundation/LocalizedStringTable.h"

namespace calltest {
namespace {

class CallHistoryTest : public CallScreenTest {
protected:
    void SetUp() override {
        CallScreenTest::SetUp();
        store->setUserid(7);
        loader.setStore(store.get());
        loader.setDirectory(directory);
    }
    int32_t addRow(int32_t type, int32_t created, const std::string& contact,
                   std::optional<std::string> remoteUuid = std::string(),
                   std::optional<std::string> localUuid = std::string("me-uuid")) {
        return store->insertHistoryTab(type, created, created, 0, contact, std::string(), std::string("alice"),
                                       remoteUuid, localUuid);
    }
    std::vector<lumoro::CallHistoryItem> load(int32_t offset = 0, int32_t limit = 30) {
        std::vector<lumoro::CallHistoryItem> got;
        bool called = false;
        loader.next(offset, limit, [&](const std::vector<lumoro::CallHistoryItem>& items) {
            got = items;
            called = true;
        });
        EXPECT_TRUE(called) << "the local load answers before the request returns";
        return got;
    }
    lumoro::DialogsCallHistoryController loader;
};

TEST_F(CallHistoryTest, FortyFiveRowsGiveTheThirtyNewestNewestFirstWithTheirTexts) {
    lumoro::LocalizedStringTable::install(nullptr);  // untranslated: keys show as themselves
    for (int i = 0; i < 45; ++i) addRow(i % 3, 1'700'000'000 + i * 60, "55501" + std::to_string(i));
    store->setUserid(8);
    addRow(1, 1'800'000'000, "other-account");  // another account's row is not shown
    store->setUserid(7);

    for (int32_t offset : {0, 30}) {
        auto items = load(offset, 30);
        ASSERT_EQ(items.size(), 30u);
        for (size_t k = 0; k < items.size(); ++k) {
            int i = 44 - static_cast<int>(k);
            const auto& c = *items[k].conversation;
            EXPECT_EQ(c.last_message_date, 1'700'000'000 + i * 60);
            EXPECT_EQ(c.wType, 1);
            EXPECT_EQ(c.content, i % 3 == 1 ? "[Missed VoIP Call]" : "[VoIP Call]");
            EXPECT_EQ(c.mLocalUUID, "me-uuid");
            EXPECT_EQ(items[k].getRecordName(), "55501" + std::to_string(i));
        }
    }
    EXPECT_TRUE(loader.isLoading());
    loader.setState(2);
    bool called = false;
    loader.next(0, 30, [&](const auto&) { called = true; });
    EXPECT_FALSE(called) << "the remote load only logs";
    loader.drop();
    EXPECT_EQ(loader.state(), 0);
    EXPECT_EQ(load().size(), 30u);
}

TEST_F(CallHistoryTest, RowsKeepTheirUuidsCardsAndDirectoryUsers) {
    directory->users["1234"] = lumoro::CallParty{"u77", "Ann Lee", "Ann Lee", false};
    lumoro::lumBizcardRecord card;
    card.uuid = std::string("c0a8f1d2-0000-4000-8000-123456789abc");
    card.displayName = std::string("Card Holder");
    card.lumUserId = std::string("u90");
    ASSERT_GT(store->insertBizCardTab(card, 0, 1, 0), 0);
    addRow(0, 100, "1234", std::string("remote-1"), std::string());      // no local UUID
    addRow(2, 200, *card.uuid, std::string(), std::string("me-uuid"));  // card under the contact

    auto items = load();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].getRecordName(), "Card Holder");
    EXPECT_EQ(items[0].getRecordPhoneNumber(), "u90");
    EXPECT_FALSE(items[1].card);
    EXPECT_EQ(items[1].conversation->mLocalUUID, "");
    EXPECT_EQ(items[1].conversation->mRemoteUUID, "remote-1");
    ASSERT_TRUE(items[1].lumUser);
    EXPECT_EQ(items[1].lumUser->userId, "u77");
    EXPECT_EQ(load().size(), 2u);

    // The directory user's row shows the picture, the other the icon.
    directory->picture = plat::Image::filled({50, 50}, plat::Color::rgb255(23, 171, 97, 1));
    items = load();
    ASSERT_TRUE(items[1].picture && *items[1].picture);
    EXPECT_FALSE(items[0].picture);
    lumoro::CallHistoryRowView row(plat::Rect(0, 0, 300, 66));
    row.initialize();
    row.setItem(std::make_shared<lumoro::CallHistoryRowItem>(items[1]), false);
    ASSERT_TRUE(row.picture()->image());
    EXPECT_EQ(row.picture()->image()->size(), (plat::Size{50, 50}));
    row.setItem(std::make_shared<lumoro::CallHistoryRowItem>(items[0]), false);
    EXPECT_NE(row.picture()->image(), nullptr) << "the icon";
}

TEST(PlainPartyText, NamesShowAsOneLineOfPlainCutText) {
    struct Case {
        std::string in, out;
    };
    const std::string longName(500, 'a');
    const Case cases[] = {
        {"Ann Lee", "Ann Lee"},
        {"<b>Ann</b> &amp;", "<b>Ann</b> &amp;"},             // markup stays literal
        {"Ann\nLee\t\x07\x1b[31m", "AnnLee[31m"},             // control characters go
        {"\u202eenilno\u202c 5550100", "enilno 5550100"},     // direction overrides go
        {"\u05d0\u05d1\u05d2 \u0627\u0644", "\u05d0\u05d1\u05d2 \u0627\u0644"},  // right-to-left text stays
        {longName, std::string(39, 'a') + "\u2026"},
        {"ab\xff" "c", "ab\uFFFD" "c"},
    };
    for (const auto& c : cases) EXPECT_EQ(lumoro::plainPartyText(c.in), c.out) << c.in.substr(0, 40);
}

}  // namespace
}  // namespace calltest

namespace calltest {
namespace {

// Each kind of call gives its row's text: missed or not, video or voice.
TEST_F(CallHistoryTest, AVideoCallsRowIsLabelledVideo) {
    lumoro::LocalizedStringTable::install(nullptr);
    struct Case {
        int32_t type;
        bool video;
        const char* content;
    };
    const Case cases[] = {
        {0, false, "[VoIP Call]"},  {1, false, "[Missed VoIP Call]"},  {2, false, "[VoIP Call]"},
        {0, true, "[Video Call]"},  {1, true, "[Missed Video Call]"},  {2, true, "[Video Call]"},
    };
    int32_t created = 1'700'000'000;
    for (const auto& c : cases) {
        const int32_t row = addRow(c.type, ++created, "5550" + std::to_string(created % 100));
        if (c.video) ASSERT_TRUE(store->updateHistoryVideo(row, true));
    }
    auto list = lumoro::DialogsCallViewController::make(loader, plat::Rect(0, 0, 300, 600));
    const auto texts = list->rowTexts();
    ASSERT_EQ(texts.size(), std::size(cases));
    for (size_t k = 0; k < texts.size(); ++k) {
        const Case& c = cases[std::size(cases) - 1 - k];  // newest first
        EXPECT_EQ(texts[k].second, c.content) << "type " << c.type << (c.video ? ", video" : ", voice");
    }
}

TEST_F(CallHistoryTest, TheListShowsTheNewestThirtyReloadsOnUpdateAndEmptiesOnLogout) {
    lumoro::LocalizedStringTable::install(nullptr);
    for (int i = 0; i < 45; ++i) addRow(i == 44 ? 1 : 2, 1'700'000'000 + i, "555" + std::to_string(i));
    auto list = lumoro::DialogsCallViewController::make(loader, plat::Rect(0, 0, 300, 2200));
    ASSERT_EQ(list->items().size(), 30u);
    auto texts = list->rowTexts();
    EXPECT_EQ(texts.front(), (std::pair<std::string, std::string>{"55544", "[Missed VoIP Call]"}));
    EXPECT_EQ(texts.back(), (std::pair<std::string, std::string>{"55515", "[VoIP Call]"}));

    addRow(0, 1'750'000'000, "\u202eevil<b>\n" + std::string(200, 'x'));  // shows at the next reload only
    EXPECT_EQ(list->items().size(), 30u);
    lumoro::Notification::performData(lumoro::WHATSUP_UPDATE);
    ASSERT_EQ(list->items().size(), 30u);
    EXPECT_EQ(list->rowTexts().front().first, "evil<b>" + std::string(32, 'x') + "\u2026");

    EXPECT_EQ(list->tableView()->count(), 30u) << "one table row per call";

    // An accepted conference's conversation comes to the top, once however often it is posted,
    // and stays there until the next reload.
    auto conference = std::make_shared<lumoro::lumConference>();
    conference->groupUuid = "g-weekly";
    conference->confName = "Weekly";
    auto moveUp = [&] {
        auto dialog = std::make_shared<lumoro::TL_conversation>();
        dialog->wType = 2;
        dialog->conference = conference;
        dialog->content = "[Conference]";
        lumoro::Notification::performData(lumoro::DIALOG_TO_TOP,
                                          std::make_shared<lumoro::UserInfo>(lumoro::UserInfo{{"dialog", dialog}}));
    };
    moveUp();
    moveUp();
    EXPECT_EQ(list->tableView()->count(), 31u);
    EXPECT_EQ(list->rowTexts().front(), (std::pair<std::string, std::string>{"Weekly", "[Conference]"}));
    EXPECT_EQ(list->rowTexts()[1].first, "evil<b>" + std::string(32, 'x') + "\u2026");
    lumoro::Notification::performData(lumoro::DIALOG_TO_TOP, std::make_shared<lumoro::UserInfo>());  // logged, no row
    EXPECT_EQ(list->tableView()->count(), 31u);
    lumoro::Notification::performData(lumoro::WHATSUP_UPDATE);
    EXPECT_EQ(list->tableView()->count(), 30u);

    loader.setState(2);
    lumoro::Notification::performData(lumoro::LOGOUT_EVENT);
    EXPECT_TRUE(list->items().empty());
    EXPECT_EQ(list->tableView()->count(), 0u);
    EXPECT_EQ(loader.state(), 0);
}

// A directory whose pictures arrive when the test says so.
class LatePictureDirectory : public FixedDirectory {
public:
    void fetchPicture(const lumoro::CallParty&, std::function<void(plat::ImagePtr)> completion) override {
        pending.push_back(std::move(completion));
    }
    std::vector<std::function<void(plat::ImagePtr)>> pending;
};

TEST_F(CallHistoryTest, APictureLandingAfterTheListIsDrawnShowsInItsRowWithoutAReload) {
    auto late = std::make_shared<LatePictureDirectory>();
    late->users["1234"] = lumoro::CallParty{"u77", "Ann Lee", "Ann Lee", false};
    loader.setDirectory(late);
    addRow(0, 100, "1234");
    auto list = lumoro::DialogsCallViewController::make(loader, plat::Rect(0, 0, 300, 400));
    ASSERT_EQ(list->tableView()->count(), 1u);
    lumoro::CallHistoryRowView row(plat::Rect(0, 0, 300, 66));
    row.initialize();
    row.setItem(list->tableView()->itemAtPosition(0), false);
    const plat::ImagePtr icon = row.picture()->image();
    ASSERT_EQ(late->pending.size(), 1u);

    late->pending.front()(plat::Image::filled({50, 50}, plat::Color::rgb255(23, 171, 97, 1)));
    ASSERT_TRUE(uitest::pumpUntil([&] { return row.picture()->image() != icon; }));
    EXPECT_EQ(row.picture()->image()->size(), (plat::Size{50, 50}));
    EXPECT_EQ(late->pending.size(), 1u) << "no reload asked the directory again";
}

// A directory with card files and an address book of the test's own: a
// head image named in `heads` is in the card folder, any other is still
// being fetched (its landing is left to the test).
class PictureSourcesDirectory : public FixedDirectory {
public:
    plat::ImagePtr cardHeadImage(const lumoro::lumBizcardRecord& card,
                                 std::function<void(plat::ImagePtr)> landed) override {
        if (!card.headImage || card.headImage->empty()) return nullptr;
        if (auto found = heads.find(*card.headImage); found != heads.end()) return found->second;
        fetching.push_back(std::move(landed));
        return nullptr;
    }
    plat::ImagePtr addressBookPicture(const std::string& number) override {
        auto found = book.find(number);
        return found == book.end() ? nullptr : found->second;
    }
    std::map<std::string, plat::ImagePtr> heads, book;
    std::vector<std::function<void(plat::ImagePtr)>> fetching;
};

// A row's picture is the card's head image, else the address book's picture
// of the number, else the directory user's, else the icon; a head image
// fetched after the list was drawn takes its row's place without a reload.
TEST_F(CallHistoryTest, ARowsPictureIsTheCardsHeadImageThenTheAddressBooksThenTheDirectorys) {
    // Told apart by their sizes.
    const plat::ImagePtr head = plat::Image::filled({40, 40}, plat::Color::rgb255(200, 40, 40, 1));
    const plat::ImagePtr book = plat::Image::filled({30, 30}, plat::Color::rgb255(40, 40, 200, 1));
    const plat::ImagePtr fetched = plat::Image::filled({44, 44}, plat::Color::rgb255(40, 200, 40, 1));
    auto pictures = std::make_shared<PictureSourcesDirectory>();
    pictures->picture = plat::Image::filled({50, 50}, plat::Color::rgb255(23, 171, 97, 1));  // the directory's
    pictures->heads["head.jpg"] = head;
    loader.setDirectory(pictures);

    struct Case {
        const char* what;
        const char* contact;         // a number, or the card's UUID
        const char* headImage;       // the card's head image; none: no card
        bool inBook, inDirectory;
        plat::Size shown;            // {0, 0}: the icon
    };
    const Case cases[] = {
        {"a card with its head image", "c0a8f1d2-0000-4000-8000-00000000000a", "head.jpg", true, false, {40, 40}},
        {"a card without a head image", "c0a8f1d2-0000-4000-8000-00000000000b", "", true, false, {30, 30}},
        {"only the address book's picture", "5550101", nullptr, true, true, {30, 30}},
        {"only the directory user's picture", "5550102", nullptr, false, true, {50, 50}},
        {"neither", "5550103", nullptr, false, false, {0, 0}},
        {"a head image still being fetched", "c0a8f1d2-0000-4000-8000-00000000000c", "late.jpg", true, false, {30, 30}},
    };
    int32_t created = 100;
    for (const Case& c : cases) {
        if (c.headImage) {
            lumoro::lumBizcardRecord card;
            card.uuid = std::string(c.contact);
            card.lumUserId = std::string("card-holder");
            if (*c.headImage) card.headImage = std::string(c.headImage);
            ASSERT_GT(store->insertBizCardTab(card, 0, 1, 0), 0) << c.what;
        }
        if (c.inBook) pictures->book[c.contact] = book;
        if (c.inDirectory) pictures->users[c.contact] = lumoro::CallParty{"u-" + std::string(c.contact), "Some One", "", false};
        addRow(0, created++, c.contact);
    }
    auto list = lumoro::DialogsCallViewController::make(loader, plat::Rect(0, 0, 300, 400));
    ASSERT_EQ(list->items().size(), std::size(cases));
    std::vector<std::unique_ptr<lumoro::CallHistoryRowView>> rows;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[std::size(cases) - 1 - k];  // newest first
        SCOPED_TRACE(c.what);
        const lumoro::CallHistoryItem& item = list->items()[k];
        ASSERT_EQ(item.record.contact, c.contact);
        const plat::ImagePtr own = item.getContactImage(*pictures);
        if (c.shown == plat::Size{40, 40}) EXPECT_EQ(own, head);
        else if (c.inBook) EXPECT_EQ(own, book);
        else EXPECT_EQ(own, nullptr);
        auto row = std::make_unique<lumoro::CallHistoryRowView>(plat::Rect(0, 0, 300, 66));
        row->initialize();
        row->setItem(list->tableView()->itemAtPosition(k), false);
        ASSERT_TRUE(row->picture()->image());
        if (c.shown == plat::Size{0, 0})
            for (plat::Size picture : {plat::Size{40, 40}, plat::Size{30, 30}, plat::Size{50, 50}})
                EXPECT_NE(row->picture()->image()->size(), picture) << "the icon";
        else
            EXPECT_EQ(row->picture()->image()->size(), c.shown);
        rows.push_back(std::move(row));
    }

    // The late head image: the list's row shows it once it lands, without a reload.
    ASSERT_EQ(pictures->fetching.size(), 2u) << "the loader's and the check's asks";
    lumoro::CallHistoryRowView& lateRow = *rows.front();
    pictures->fetching.front()(fetched);
    ASSERT_TRUE(uitest::pumpUntil([&] { return lateRow.picture()->image()->size() == plat::Size{44, 44}; }));
    EXPECT_EQ(list->items().size(), std::size(cases)) << "no reload";
}

// Rows no call could have made: without a number, or dated ahead of the
// clock by more than a day. They are left out of the list and kept in the store.
TEST_F(CallHistoryTest, RowsWithoutANumberOrFromTheFutureAreLeftOutAndKept) {
    const int32_t now = static_cast<int32_t>(std::time(nullptr));
    addRow(0, now - 60, "5551");
    addRow(0, now - 30, "");
    addRow(1, now + 3 * 24 * 60 * 60, "5552");
    addRow(1, now + 60, "5553");  // a clock a minute ahead is another machine's, not a bad row
    auto items = load();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].getRecordName(), "5553");
    EXPECT_EQ(items[1].getRecordName(), "5551");
    EXPECT_EQ(store->getHistoryCount(), 4);
}

TEST(CallHistoryRow, DatesShowTheTimeTodayAndTheDayBefore) {
    const int64_t now = 1'765'000'000;
    EXPECT_EQ(lumoro::CallHistoryRowView::dateText(now - 60, now).size(), 5u);  // "HH:MM"
    EXPECT_EQ(lumoro::CallHistoryRowView::dateText(now - 3 * 24 * 60 * 60, now).size(), 8u);  // "DD.MM.YY"
}

}  // namespace
}  // namespace calltest
