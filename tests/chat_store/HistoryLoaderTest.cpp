// The history loader: filing into the kind caches, positions and order,
// received messages of the service, pages both ways with their bounds and
// states, senders re-attached to a delivered page, deletes, flushes and drops.
#include <functional>
#include <thread>

#include "HistoryLoaderFixture.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"

namespace chatstoretest {
namespace {

using LoaderPtr = std::shared_ptr<ChatHistoryController>;

// Every row below that files anything counts it in this kind's cache, whether the item is a text,
// a photo or a service item, so this count shows whether an item was filed at all.
const HistoryFilterClass& plainKind() { return HistoryFilter::filterClass(); }

// Same id and date as a plain message; the media alone is what gets it into the photo and
// photo-video caches as well.
std::shared_ptr<TL_localMessage> photoAt(int32_t id, int32_t date) {
    auto message = messageAt(id, date);
    message->media = photoMedia();
    return message;
}

lumMessage serviceText(const std::string& from, int64_t created = 1700000000000) {
    lumMessage message = lumMessage::initTextMessageWithContent("hi");
    message.mFromUserId = from;
    message.mCreateTime = created;
    return message;
}

// ---- Filing ----

TEST_F(HistoryLoaderTest, FilingKeepsEachItemOnceInTheKindsThatTakeIt) {
    // The four in... fields are cache sizes per kind after filing, and answer is the number of
    // items the filing hands back. A photo counts in three caches but only once in the answer.
    struct Case {
        const char* what;
        const HistoryFilterClass& active;
        std::function<HistoryItems()> items;
        bool isLates;
        size_t inPlain, inPhoto, inPhotoVideo, inVideo, answer;
    };
    // One object that the first row files twice, so the duplicate is the same pointer. The second
    // row uses two objects that merely share an id. The row's lambda captures this by reference,
    // so it has to outlive the loop.
    auto same = itemOf(messageAt(7, kNow));
    const std::vector<Case> cases = {
        {"one item filed twice", plainKind(), [&] { return HistoryItems{same, same}; }, true, 1, 0, 0, 0, 1},
        {"two items of one id", plainKind(),
         [] { return HistoryItems{itemOf(messageAt(8, kNow)), itemOf(messageAt(8, kNow + 5))}; }, true, 1, 0, 0, 0, 1},
        {"a service item, not late, under photos", PhotoHistoryFilter::filterClass(),
         [] { return HistoryItems{std::make_shared<TestItem>(serviceText("bob"))}; }, false, 0, 0, 0, 0, 0},
        {"a photo filed late", plainKind(), [] { return HistoryItems{itemOf(photoAt(9, kNow))}; }, true, 1, 1, 1, 0, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // The caches are shared by all loaders, not owned by one. Without this the counts of a row
        // would include what earlier rows filed.
        ChatHistoryController::dropAll();
        auto loader = open(dialogWith(kOpenUser), row.active);
        const HistoryItems items = row.items();
        const HistoryItems answer = file(*loader, items, row.isLates);
        EXPECT_EQ(answer.size(), row.answer);
        EXPECT_EQ(cached(plainKind()), row.inPlain);
        EXPECT_EQ(cached(PhotoHistoryFilter::filterClass()), row.inPhoto);
        EXPECT_EQ(cached(PhotoVideoHistoryFilter::filterClass()), row.inPhotoVideo);
        EXPECT_EQ(cached(VideoHistoryFilter::filterClass()), row.inVideo);
        // In the row of two items with id 8 the second is dated five seconds later, yet the first
        // must be the one cached: filing a known id does not replace the item already there.
        if (row.inPlain) {
            EXPECT_TRUE(cachedIn(plainKind(), items.front())) << "the first of an id stays";
        }
    }
}

TEST_F(HistoryLoaderTest, PositionsAndOrderAreNewestFirst) {
    // posInArray is given a list that already runs from newest to oldest, here by dates +30, +20
    // and +10.
    const HistoryItems three = {itemOf(messageAt(3, kNow + 30)), itemOf(messageAt(2, kNow + 20)),
                                itemOf(messageAt(1, kNow + 10))};
    // The list is held by reference, so both three and none must outlive the vector of rows.
    struct Case {
        const HistoryItems& items;
        int32_t date, id, position;
    };
    const HistoryItems none;
    // Offsets from kNow: +25 falls between +30 and +20, hence 1. +20 with id 1 ties with the item
    // of id 2, and the lower id goes behind it, hence 2. +40 is newer than all, hence 0. A date
    // older than all three answers 2, the last index, not the size. An empty list answers 0.
    for (const Case& row : std::vector<Case>{{three, kNow, 1, 2}, {none, kNow, 1, 0}, {three, kNow + 25, 9, 1},
                                             {three, kNow + 20, 1, 2}, {three, kNow + 40, 1, 0}}) {
        EXPECT_EQ(ChatHistoryController::posInArray(row.items, row.date, row.id), row.position)
            << row.date - kNow << " " << row.id;
    }
    // Two separate objects with equal date and id, passed in with id 6 between them. Id 6 moves to
    // the front because at equal dates the higher id counts as newer, and the tied pair keeps its
    // input order.
    auto first = itemOf(messageAt(5, kNow));
    auto second = itemOf(messageAt(5, kNow));
    const HistoryItems sorted = ChatHistoryController::sortItems({first, itemOf(messageAt(6, kNow)), second});
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0]->message()->n_id, 6);
    EXPECT_EQ(sorted[1], first) << "equal date and id: the first compared stands first";
    EXPECT_EQ(sorted[2], second);
}

// ---- Receiving ----

UserInfoPtr received(const plat::Value& number, const plat::Value& message) {
    // A null value leaves its key out altogether, so the row without a number tests an absent
    // entry, not one that is present and null.
    auto info = std::make_shared<UserInfo>();
    if (!number.is_null()) info->set("number", number);
    if (!message.is_null()) info->set("message", message);
    return info;
}

// Builds the JSON text that a notification carries: the fields sit under "message", and the type
// is written as text. The group field is added only when a group is given, so a one-to-one message
// has no such key.
std::string wire(int type, const std::string& from, const std::string& group = "") {
    plat::Value fields = {{"msg_type", std::to_string(type)}, {"msg_content", "aGk="}, {"fromuserid", from}};
    if (!group.empty()) fields["togroupuuid"] = group;
    return plat::writeJson(plat::Value{{"message", fields}});
}

TEST_F(HistoryLoaderTest, ReceivedMessagesAreFiledAndShownOnlyForTheOpenConversation) {
    // filed counts the plain cache even when another kind is active, because a message the active
    // kind refuses must still be kept.
    struct Case {
        const char* what;
        const HistoryFilterClass& active;
        plat::Value number, message;
        size_t filed;
        const char* call;  // the one delegate call, "" for none
    };
    // Filing and showing are decided separately. A readable message from someone else, for another
    // group or without a usable number is filed with no call, while an invite or unreadable data
    // is neither filed nor announced. Only the number "bob", or the group the screen has open,
    // leads to a call.
    const std::vector<Case> cases = {
        {"the open user's text", plainKind(), "bob", wire(0, "bob"), 1, "receivedMessage"},
        {"the open user's text under photos", PhotoHistoryFilter::filterClass(), "bob", wire(0, "bob"), 1,
         "didAddIgnoredMessages"},
        {"another number", plainKind(), "carol", wire(0, "carol"), 1, ""},
        {"another group", plainKind(), "bob", wire(0, "bob", "group-2"), 1, ""},
        {"the open conference", plainKind(), "bob", wire(2, "bob", "group-1"), 1, "receivedMessage"},
        {"a conference invite", plainKind(), "bob", wire(10, "bob"), 0, ""},
        {"not JSON", plainKind(), "bob", "not json", 0, ""},
        {"another shape", plainKind(), "bob", "[1,2,3]", 0, ""},
        {"a message that is text", plainKind(), "bob", R"({"message":"text"})", 0, ""},
        {"a message that is no text", plainKind(), "bob", 42, 0, ""},
        {"no number", plainKind(), nullptr, wire(0, "bob"), 1, ""},
        {"a number that is no text", plainKind(), 42, wire(0, "bob"), 1, ""},
    };
    // Makes "group-1" the open group for every row, so the conference row matches it and the row
    // with "group-2" does not.
    screen->groupUuid = "group-1";
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Each loader still open would file the message too and could call the same delegate, so
        // earlier loaders are dropped before the shared caches are emptied.
        for (auto& earlier : loaders) earlier->drop(false);
        ChatHistoryController::dropAll();
        auto loader = open(dialogWith(kOpenUser), row.active);
        // The delegate's log grows over all rows, so each row compares against its length at the
        // start.
        const size_t before = delegate->count();
        Notification::performData(MESSAGE_RECEIVE_EVENT, received(row.number, row.message));
        settle();
        EXPECT_EQ(cached(plainKind()), row.filed);
        const auto calls = delegate->calls();
        ASSERT_EQ(calls.size() - before, std::string(row.call).empty() ? 0u : 1u);
        // With no new call, the last entry of the log would belong to an earlier row, or the log
        // would be empty and back() invalid.
        if (calls.size() == before) continue;
        const DelegateCall& call = calls.back();
        EXPECT_EQ(call.name, row.call);
        EXPECT_FALSE(call.itsSelf);
        // The two calls come on different queues: a shown message is announced on the main one, an
        // ignored one on the stage queue. A delegate must not touch main-thread state from the
        // second.
        if (call.name == "receivedMessage") {
            EXPECT_TRUE(call.onMain);
            EXPECT_EQ(call.position, 0) << "the newest of the conversation's service items";
            EXPECT_EQ(std::static_pointer_cast<TestItem>(call.items.front())->lumUser->lumUserId(), "bob");
        } else {
            EXPECT_TRUE(call.onStage);
        }
    }
}

// A messaging group's message is addressed to the group's id: it shows in
// that group's open conversation and never in its sender's one-to-one one.
TEST_F(HistoryLoaderTest, AMessagingGroupsMessageShowsOnlyInItsGroup) {
    // Two ids of equal length and different content, so only a comparison of the values can tell
    // the groups apart.
    const std::string group(32, 'g'), otherGroup(32, 'h');
    // The key names the field that holds the addressee. A pushed message uses touserid and the
    // first one by SIP uses to_uuid; both must lead to the same group.
    auto groupWire = [](const std::string& from, const std::string& key, const std::string& to) {
        plat::Value fields = {{"msg_type", "0"}, {"msg_content", "aGk="}, {"fromuserid", from}, {key, to}};
        return plat::writeJson(plat::Value{{"message", fields}});
    };
    // The dialog keeps the peer id of the one-to-one conversation and differs only in wType and
    // the two UUIDs. A loader that looked at the peer alone would mix up the two.
    auto groupDialog = [&](const std::string& id) {
        auto dialog = dialogWith(kOpenUser);
        dialog->wType = 1;
        dialog->mLocalUUID = id;
        dialog->mRemoteUUID = id;
        return dialog;
    };
    struct Case {
        const char* what;
        bool groupOpen;
        std::string message;
        bool shown;
    };
    // The notification's number is "bob" in each row, so it cannot decide what is shown. The
    // outcome has to come from the addressee in the message and the kind of dialog that is open.
    const std::vector<Case> cases = {
        {"pushed to the open group", true, groupWire("bob", "touserid", group), true},
        {"the first message, by SIP, to the open group", true, groupWire("bob", "to_uuid", group), true},
        {"to another group", true, groupWire("bob", "touserid", otherGroup), false},
        {"to the group, with its sender's conversation open", false, groupWire("bob", "touserid", group), false},
        {"the first message, with its sender's conversation open", false, groupWire("bob", "to_uuid", group), false},
        {"the sender's own text, with the group open", true, wire(0, "bob"), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        for (auto& earlier : loaders) earlier->drop(false);
        ChatHistoryController::dropAll();
        auto loader = open(row.groupOpen ? groupDialog(group) : dialogWith(kOpenUser));
        const size_t before = delegate->count();
        Notification::performData(MESSAGE_RECEIVE_EVENT, received("bob", row.message));
        settle();
        // Being hidden never means being lost: each row's message is in the plain cache, whether
        // or not it was announced.
        EXPECT_EQ(cached(plainKind()), 1u);
        const auto calls = delegate->calls();
        ASSERT_EQ(calls.size() - before, row.shown ? 1u : 0u);
        if (row.shown) {
            EXPECT_EQ(calls.back().name, "receivedMessage");
        }
    }
}

// Four threads post 25 messages each with the same content. They carry no local id, so none may be
// taken for a repeat of another, and all 100 must be cached.
TEST_F(HistoryLoaderTest, MessagesPostedFromSeveralThreadsAllReachTheList) {
    auto loader = open(dialogWith(kOpenUser));
    std::vector<std::thread> posters;
    for (int thread = 0; thread < 4; ++thread) {
        posters.emplace_back([] {
            for (int i = 0; i < 25; ++i) Notification::performData(MESSAGE_RECEIVE_EVENT, received("bob", wire(0, "bob")));
        });
    }
    // Joining only ends the posting. The announcements still have to reach the main thread, which
    // is why it is pumped until 100 calls are in; settle then lets any surplus call show up.
    for (auto& poster : posters) poster.join();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return delegate->count() == 100; }, 30));
    settle();
    EXPECT_EQ(cached(plainKind()), 100u);
}

// Every received message is cached, but of other conversations only the
// newest few hundred stay: a loader left open while messages arrive for
// others keeps bounded memory; the open conversation's items all stay.
TEST_F(HistoryLoaderTest, OnlyTheNewestReceivedItemsOfOtherConversationsStayCached) {
    auto loader = open(dialogWith(kOpenUser));
    // With kept + 50 messages from "carol" and 20 from "bob", 50 of hers must go and all of his
    // stay, which gives kept + 20 in the cache.
    const size_t kept = ChatHistoryController::kOtherConversationsKept;
    for (size_t i = 0; i < kept + 50; ++i)
        Notification::performData(MESSAGE_RECEIVE_EVENT, received("carol", wire(0, "carol")));
    for (int i = 0; i < 20; ++i) Notification::performData(MESSAGE_RECEIVE_EVENT, received("bob", wire(0, "bob")));
    // Only messages of the open conversation reach the delegate, so 20 calls are expected here,
    // however many were posted for the other one.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return delegate->count() == 20; }, 30));
    settle();
    EXPECT_EQ(cached(plainKind()), kept + 20);
    size_t fromBob = 0;
    // The selection has to run on the stage queue, and the call must wait for it, since the result
    // is written through a reference and read on the next line.
    ASQueue::dispatchOnStageQueue([&] { fromBob = loader->selectAllItems1().size(); }, true);
    EXPECT_EQ(fromBob, 20u);
}

// A message of the service as pushed and as stored, named by its sender
// and local id (none when empty).
std::string namedWire(int type, const std::string& from, const std::string& localId, const std::string& group = "") {
    // Parses the finished text again to put the local id inside the inner message object. With an
    // empty id the key is absent, and such messages are never matched with each other.
    plat::Value message = plat::readJson(wire(type, from, group)).value();
    if (!localId.empty()) message["message"]["local_msg_id"] = localId;
    return plat::writeJson(message);
}

// A received message is stored before it is announced, so a conversation
// opened in between reads it from the store and then hears of it, or hears
// of it and then reads it. Either way it is listed once; another sender's
// message with the same local id is another message.
TEST_F(HistoryLoaderTest, AMessageReadFromTheStoreAndAnnouncedIsListedOnce) {
    // filed is the size of the plain cache after both steps, and calls lists the delegate calls of
    // both in order. A repeat that is announced second makes no call at all.
    struct Case {
        const char* what;
        std::string stored, announced;
        bool announcedFirst;
        size_t filed;
        std::vector<std::string> calls;
        // Number of items in the receivedMessageList call. When the announcement came first, the
        // read still makes its call, but with an empty list.
        size_t listedByTheRead;
    };
    const std::string photo = namedWire(2, "bob", "bob-p");
    const std::vector<Case> cases = {
        {"read, then announced", photo, photo, false, 1, {"receivedMessageList"}, 1},
        {"announced, then read", photo, photo, true, 1, {"receivedMessage", "receivedMessageList"}, 0},
        {"another local id", photo, namedWire(2, "bob", "bob-g"), false, 2, {"receivedMessageList", "receivedMessage"}, 1},
        {"no local id", wire(2, "bob"), wire(2, "bob"), false, 2, {"receivedMessageList", "receivedMessage"}, 1},
        {"the same local id of another member", namedWire(2, "bob", "m-1", "group-1"),
         namedWire(2, "carol", "m-1", "group-1"), false, 2, {"receivedMessageList", "receivedMessage"}, 1},
    };
    screen->groupUuid = "group-1";
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        for (auto& earlier : loaders) earlier->drop(false);
        ChatHistoryController::dropAll();
        auto loader = open(dialogWith(kOpenUser));
        const size_t before = delegate->count();
        // The read from the store is played by handing the loader an item built from the stored
        // text. Either lambda can then run first without a real store being involved.
        const std::function<void()> read = [&] { loader->addItems1({std::make_shared<TestItem>(lumMessage::initWithContentString(row.stored))}, nullptr); };
        const std::function<void()> announce = [&] { Notification::performData(MESSAGE_RECEIVE_EVENT, received("bob", row.announced)); };
        (row.announcedFirst ? announce : read)();
        // Lets the first step finish before the second begins; otherwise the order the row asks
        // for would not be certain.
        settle();
        (row.announcedFirst ? read : announce)();
        settle();
        EXPECT_EQ(cached(plainKind()), row.filed);
        const auto calls = delegate->calls();
        std::vector<std::string> names;
        for (size_t i = before; i < calls.size(); ++i) names.push_back(calls[i].name);
        EXPECT_EQ(names, row.calls);
        for (size_t i = before; i < calls.size(); ++i)
            if (calls[i].name == "receivedMessageList") EXPECT_EQ(calls[i].items.size(), row.listedByTheRead);
    }
}

// ---- Paging ----

struct Page {
    HistoryItems items;
    HistoryRange range;
    // Tells a handler that was called with an empty page from one that was not called at all; the
    // items look the same in both cases.
    int calls = 0;
};

// The handler writes into the caller's page by reference, so the page must stay in scope until the
// request has been answered. A later call overwrites items and range and only adds to the count.
ChatHistoryController::SelectHandler into(Page& page) {
    return [&page](const HistoryItems& items, HistoryRange range) {
        page.items = items;
        page.range = range;
        ++page.calls;
    };
}

// Ids and dates rise together by one, so the list runs oldest first, the reverse of the order in
// which pages are delivered.
HistoryItems messagesFrom(int32_t firstId, int count, int32_t firstDate) {
    HistoryItems items;
    for (int i = 0; i < count; ++i) items.push_back(itemOf(messageAt(firstId + i, firstDate + i)));
    return items;
}

// The top message is 10000 and the read mark is id 1 at kNow. Of ids 1 to 120 the page takes the
// 50 oldest, 1 to 50, and not the newest 50, which would leave a gap between the mark and the
// page. The items still come newest first, from 50 down to 1.
TEST_F(HistoryLoaderTest, ANewerPageIsTheOldestOfWhatFollowsTheReadMark) {
    auto loader = open(dialogWith(kOpenUser, 10000, 1, kNow));
    file(*loader, messagesFrom(1, 120, kNow));
    Page page;
    loader->request(false, true, true, into(page));
    settle();
    ASSERT_EQ(page.calls, 1);
    ASSERT_EQ(page.items.size(), 50u);
    EXPECT_EQ(page.range, (HistoryRange{0, 50}));
    EXPECT_EQ(page.items.front()->message()->n_id, 50);
    EXPECT_EQ(page.items.back()->message()->n_id, 1);
    EXPECT_EQ(loader->min_id(), 50);
    // Id 50 is dated kNow + 49, and the bound is set one second past it, where the next newer page
    // starts.
    EXPECT_EQ(loader->minDate(), kNow + 49 + 1);
    EXPECT_FALSE(loader->isProccessing());
}

TEST_F(HistoryLoaderTest, StatesOfBothDirectionsFollowWhatThePagesHold) {
    {
        SCOPED_TRACE("a short cache page sends the older direction to the local step");
        auto loader = open(dialogWith(kOpenUser, 10000, 10000, kNow));
        file(*loader, messagesFrom(1, 30, kNow));
        // The older direction looks below maxDate. It is set well above the newest filed date,
        // kNow + 29, so that all 30 items qualify.
        loader->setMaxDate(kNow + 1000);
        Page page;
        loader->request(true, true, true, into(page));
        settle();
        EXPECT_EQ(page.items.size(), 30u);
        EXPECT_EQ(loader->nextState(), ChatHistoryController::kLocal);
        EXPECT_EQ(loader->max_id(), 1);
        // The oldest item, id 1, is dated kNow, and the bound moves one second before it, the
        // mirror of what the newer direction does.
        EXPECT_EQ(loader->maxDate(), kNow - 1);
    }
    {
        SCOPED_TRACE("the newer direction ends at the top message, with the handler called");
        ChatHistoryController::dropAll();
        // The top message and the read mark are both 500, so nothing can follow. The handler is
        // still called once, with an empty page, and the direction is closed.
        auto loader = open(dialogWith(kOpenUser, 500, 500, kNow));
        Page page;
        loader->request(false, true, true, into(page));
        settle();
        EXPECT_EQ(page.calls, 1);
        EXPECT_TRUE(page.items.empty());
        EXPECT_EQ(loader->prevState(), ChatHistoryController::kDone);
    }
}

TEST_F(HistoryLoaderTest, ARequestThatDeliversNothingLetsTheScreenAskAgain) {
    auto loader = open(dialogWith(kOpenUser, 10000, 10000, kNow));
    file(*loader, messagesFrom(1, 10, kNow));
    Page page;
    // At least two refreshes are expected, one as loading starts and one as it stops. If the
    // second were missing, the screen would keep its indicator on with no request running.
    const int updatesBefore = screen->loadingUpdates;
    loader->request(true, true, true, into(page));  // maxDate is 0: nothing older qualifies
    settle();
    EXPECT_EQ(page.calls, 0);
    EXPECT_FALSE(loader->isProccessing());
    EXPECT_GE(screen->loadingUpdates - updatesBefore, 2) << "the indicator is refreshed off again";
    // Even an empty cache step moves the older direction on to the local step, so the next request
    // does not repeat the same fruitless look.
    EXPECT_EQ(loader->nextState(), ChatHistoryController::kLocal);

    auto without = ChatHistoryController::create(nullptr, links());
    loaders.push_back(without);
    // Puts the loader in the state of a request under way, so the check below proves that the
    // answer itself clears the flag.
    without->setIsProccessing(true);
    without->remoteAnswer(true, TL_messages_messages::create({}, {}, {}), into(page));
    settle();
    EXPECT_FALSE(without->isProccessing()) << "a remote answer to a loader without a conversation";
}

TEST_F(HistoryLoaderTest, AChatStoreConversationPagesItsStoredHistoryWhenTheCachesRunShort) {
    MessageList stored;
    // Dated before the store's clock: a first older page reads up to now.
    for (int32_t id = 1; id <= 70; ++id) stored.push_back(messageAt(id, kNow - 1000 + id));
    store->insertMessages(stored, nullptr);
    {
        SCOPED_TRACE("older: the newest 50, then the 20 before them, then nothing");
        auto loader = ChatHistoryController::create(dialogWith(kOpenUser, 70, 70, kNow - 1000 + 70), links());
        loaders.push_back(loader);
        // With 70 stored messages and pages of 50, the first page holds ids 70 to 21 and the
        // second 20 to 1. Nothing lies below id 1 for the third.
        Page first, second, third;
        loader->request(true, true, true, into(first));
        settle();
        ASSERT_EQ(first.items.size(), 50u);
        EXPECT_EQ(first.items.front()->message()->n_id, 70);
        EXPECT_EQ(first.items.back()->message()->n_id, 21);
        loader->request(true, true, true, into(second));
        settle();
        ASSERT_EQ(second.items.size(), 20u);
        EXPECT_EQ(second.items.front()->message()->n_id, 20);
        EXPECT_EQ(second.items.back()->message()->n_id, 1);
        loader->request(true, true, true, into(third));
        settle();
        EXPECT_EQ(third.calls, 0) << "an empty read delivers nothing";
        EXPECT_FALSE(loader->isProccessing());
    }
    {
        SCOPED_TRACE("newer: what follows the read mark, up to the top message, which ends the direction");
        ChatHistoryController::dropAll();
        // The read mark is id 40 and the top message 70, so at most 30 messages follow. That fits
        // in one page, which therefore reaches the top and closes the direction.
        auto loader = ChatHistoryController::create(dialogWith(kOpenUser, 70, 40, kNow - 1000 + 40), links());
        loaders.push_back(loader);
        Page page;
        loader->request(false, true, true, into(page));
        settle();
        ASSERT_EQ(page.calls, 1);
        ASSERT_FALSE(page.items.empty());
        EXPECT_EQ(page.items.front()->message()->n_id, 70);
        EXPECT_GT(page.items.back()->message()->n_id, 40);
        EXPECT_EQ(loader->prevState(), ChatHistoryController::kDone);
    }
}

// A remote source that answers on a thread of its own with `count` messages.
class RemoteSource : public HistoryFilter {
public:
    // The filter gets only a weak reference to the loader, which holds the filter itself through
    // setFilter, so the two do not keep each other alive.
    RemoteSource(std::weak_ptr<HistoryFilterController> loader, int count)
        : HistoryFilter(std::move(loader)), count_(count) {}
    // Ids go down from 2000 and dates from kNow - 100, newest first. The thread is detached and
    // runs on after this method returns, so it holds its own copies of the callback and the
    // messages.
    void remoteRequest(bool, RemoteCallback callback) override {
        TLObjectList messages;
        for (int i = 0; i < count_; ++i) messages.push_back(messageAt(2000 - i, kNow - 100 - i));
        std::thread([callback, messages] { callback(TL_messages_messages::create(messages, {}, {})); }).detach();
    }

private:
    int count_;
};

TEST_F(HistoryLoaderTest, ARemoteOlderPageOfFewerThanTheLimitLessOneEndsTheDirection) {
    // The pair sits on either side of the boundary for a limit of 50: 48 messages end the
    // direction, while 49 still count as a full page and leave the remote step open.
    for (const auto& [count, state] : std::vector<std::pair<int, int32_t>>{{48, ChatHistoryController::kDone},
                                                                            {49, ChatHistoryController::kRemote}}) {
        SCOPED_TRACE(count);
        ChatHistoryController::dropAll();
        auto loader = open(dialogWith(kOpenUser, 5000, 5000, kNow));
        // The source needs a reference to the loader, so it can only be made and set once the
        // loader exists. The state is then set by hand to skip the cache and local steps.
        loader->setFilter(std::make_shared<RemoteSource>(loader, count));
        loader->setNextState(ChatHistoryController::kRemote);
        Page page;
        loader->request(true, true, false, into(page));
        // The answer comes from a thread outside the loader's queues, so the test waits for the
        // handler itself. Moving on early would also let the page go out of scope while the
        // handler still refers to it.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return page.calls == 1; }, 20));
        EXPECT_EQ(page.items.size(), static_cast<size_t>(count));
        EXPECT_EQ(loader->nextState(), state);
        // All three marks take the oldest id received: 1953 for 48 messages and 1952 for 49. The
        // conversation's own mark moves too.
        EXPECT_EQ(loader->max_id(), 2000 - count + 1);
        EXPECT_EQ(loader->server_max_id(), 2000 - count + 1);
        EXPECT_EQ(loader->conversation()->sync_message_id, 2000 - count + 1);
        loader->drop(false);
    }
}

// ---- Senders of a delivered page ----

std::shared_ptr<TL_localMessage> forwardSending(int32_t id, int32_t date, int64_t randomId) {
    // randomId is what ties forwards of one batch together, and 300 + id gives each a distinct
    // number for the message it was forwarded from.
    return TL_localMessageForwarded::create(id, 7, kNow - 1000, 8001, TL_peerUser::create(kOpenUser), true, false, date,
                                            "fwd", TL_messageMediaEmpty::create(), id, randomId, 300 + id,
                                            TL_localMessage::kSending);
}

TEST_F(HistoryLoaderTest, ADeliveredPageGetsSendersForWhatWasBeingSentOrFailed) {
    auto loader = open(dialogWith(kOpenUser, 10000, 10000, kNow));
    auto failed = messageAt(3, kNow + 3);
    failed->dstate = TL_localMessage::kFailed;
    // Shares random id 77 with the forward just before it, but hasSender is already set, so it
    // must be neither given a sender nor joined to that forward.
    auto attached = itemOf(forwardSending(6, kNow + 6, 77));
    attached->hasSender = true;
    auto sendingPlain = messageAt(7, kNow + 7);
    sendingPlain->dstate = TL_localMessage::kSending;
    // Oldest first: two forwards of one random id, a failed message, a
    // received one, a third forward of that id, one already attached, a plain one being sent.
    file(*loader, {itemOf(forwardSending(1, kNow + 1, 77)), itemOf(forwardSending(2, kNow + 2, 77)), itemOf(failed),
                   itemOf(messageAt(4, kNow + 4)), itemOf(forwardSending(5, kNow + 5, 77)), attached,
                   itemOf(sendingPlain)});
    loader->setMaxDate(kNow + 100);
    Page page;
    loader->request(true, true, true, into(page));
    settle();
    ASSERT_EQ(page.calls, 1);
    // The list is in order of creation, oldest message first. Forwards 1 and 2 are neighbours and
    // share a sender. Forward 5 has the same random id but comes after messages 3 and 4, so it
    // gets its own. Nothing is made for 4 and 6.
    EXPECT_EQ(senders->made,
              (std::vector<std::string>{"forward 1 2", "sender 3 32", "forward 5", "sender 7 2 started"}));
}

// ---- Outgoing items ----

TEST_F(HistoryLoaderTest, OutgoingItemsUnderAKindFilterAreFiledAndMoveTheReadMarkUnseen) {
    // The photo filter refuses a text, so the item goes to the plain cache without being shown.
    auto loader = open(dialogWith(kOpenUser), PhotoHistoryFilter::filterClass());
    // A separate object from the loader's conversation. The new read mark is checked on this one,
    // which shows that the dialog to update is obtained through the senders link.
    senders->dialog = dialogWith(kOpenUser);
    auto text = itemOf(messageAt(1500000005, kNow + 9));
    bool ran = false, sentRan = false;
    // The first callback runs once the item is handled, shown or not; the second is tied to the
    // item appearing in the list.
    loader->addItem(text, loader->conversation(), [&] { ran = true; }, [&] { sentRan = true; });
    settle();
    EXPECT_TRUE(cachedIn(plainKind(), text));
    EXPECT_FALSE(cachedIn(PhotoHistoryFilter::filterClass(), text));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(sentRan) << "nothing was shown";
    EXPECT_EQ(senders->dialog->last_marked_message, 1500000005);
    // The mark takes the item's id unchanged but its date plus one second: kNow + 9 becomes kNow +
    // 10.
    EXPECT_EQ(senders->dialog->last_marked_date, kNow + 10);
    EXPECT_EQ(delegate->count(), 0u);

    // Unlike addItem, which stays silent here, addItems1 reports even when the filter lets nothing
    // through, with an empty list and a range of length zero.
    loader->addItems1({std::make_shared<TestItem>(serviceText("bob"))}, nullptr);
    settle();
    ASSERT_EQ(delegate->count(), 1u);
    const DelegateCall call = delegate->calls()[0];
    EXPECT_EQ(call.name, "receivedMessageList");
    EXPECT_TRUE(call.items.empty());
    EXPECT_EQ(call.range.length, 0u);
    EXPECT_TRUE(call.onMain);

    loader->onStateChanged(HistorySenders::kFailed, {text});
    settle();
    EXPECT_EQ(sentSounds, 0);
    loader->onStateChanged(HistorySenders::kSent, {text, itemOf(messageAt(1500000006, kNow + 9))});
    settle();
    EXPECT_EQ(sentSounds, 2) << "once per item of the sender";
    EXPECT_TRUE(cachedIn(plainKind(), text)) << "filed again";
}

// ---- Deletes, flushes and drops ----

const std::vector<const HistoryFilterClass*>& sixKinds() { return HistoryFilterClass::filingList(); }

TEST_F(HistoryLoaderTest, DeletedIdsLeaveEveryListAndReachTheDelegateOnce) {
    auto loader = open(dialogWith(kOpenUser));
    // A photo is filed under several kinds at once, so a delete that cleared only the active list
    // would leave it in the others.
    auto photo = itemOf(photoAt(11, kNow));
    file(*loader, {photo, itemOf(messageAt(12, kNow))});
    // Id 11 is cached and 99 is not. The delegate gets the list as it was sent, unknown id
    // included, while id 12 stays in the cache.
    loader->notificationDeleteMessage(
        {MESSAGE_DELETE_EVENT, {}, std::make_shared<UserInfo>(UserInfo{{KEY_MESSAGE_ID_LIST, std::vector<int32_t>{11, 99}}})});
    settle();
    for (const HistoryFilterClass* kind : sixKinds()) EXPECT_FALSE(cachedIn(*kind, photo)) << kind->name();
    EXPECT_EQ(cached(plainKind()), 1u);
    auto calls = delegate->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "deleteMessages");
    EXPECT_EQ(calls[0].ids, (std::vector<int32_t>{11, 99}));
    EXPECT_TRUE(calls[0].onMain);
    EXPECT_FALSE(loader->isProccessing());
}

TEST_F(HistoryLoaderTest, NothingToDeleteAndAnotherDialogsFlushMakeNoCall) {
    auto loader = open(dialogWith(kOpenUser));
    auto other = itemOf(messageAt(21, kNow, kOtherUser));
    auto own = itemOf(messageAt(22, kNow));
    file(*loader, {other, own});
    loader->notificationDeleteMessage(
        {MESSAGE_DELETE_EVENT, {}, std::make_shared<UserInfo>(UserInfo{{KEY_MESSAGE_ID_LIST, std::vector<int32_t>{}}})});
    settle();
    EXPECT_FALSE(loader->isProccessing());
    // Flushing another peer's history still removes that peer's cached item, because the caches
    // are shared, but this loader's delegate has nothing to update and hears nothing.
    loader->notificationFlushHistory(
        {MESSAGE_FLUSH_HISTORY, {}, std::make_shared<UserInfo>(UserInfo{{KEY_DIALOG, dialogWith(kOtherUser)}})});
    settle();
    EXPECT_FALSE(loader->isProccessing());
    EXPECT_EQ(delegate->count(), 0u);
    EXPECT_FALSE(cachedIn(plainKind(), other));
    EXPECT_TRUE(cachedIn(plainKind(), own));

    loader->notificationFlushHistory(
        {MESSAGE_FLUSH_HISTORY, {}, std::make_shared<UserInfo>(UserInfo{{KEY_DIALOG, loader->conversation()}})});
    settle();
    ASSERT_EQ(delegate->count(), 1u);
    EXPECT_EQ(delegate->calls()[0].name, "flushMessages");
}

TEST_F(HistoryLoaderTest, DroppingTakesTheKeylessItemsAlongAndWithYesThePeersKeyedOnes) {
    // Stays open through the whole test, so that what the other loader's drops take away can be
    // told from what must remain.
    auto keep = open(dialogWith(kOtherUser), plainKind(), "dave");
    auto kept = itemOf(messageAt(31, kNow, kOtherUser));
    file(*keep, {kept});
    auto loader = open(dialogWith(kOpenUser));
    auto keyed = itemOf(messageAt(32, kNow));
    auto photo = itemOf(photoAt(33, kNow));
    file(*loader, {keyed, photo});
    // "carol" belongs to neither open conversation, and each of the two loaders files an item of
    // its own for her message. With kept, keyed and photo that makes five.
    Notification::performData(MESSAGE_RECEIVE_EVENT, received("carol", wire(0, "carol")));
    settle();
    ASSERT_EQ(cached(plainKind()), 5u) << "each open loader files a service message of another conversation";

    // Without the flag only the dropped loader's service item goes, from five to four; the
    // messages with an id stay cached for the next loader of that peer.
    loader->drop(false);
    settle();
    EXPECT_EQ(cached(plainKind()), 4u) << "the loader's keyless item went with it";
    EXPECT_TRUE(cachedIn(plainKind(), keyed));

    // The first loader is already closed, so a new one for the same peer is needed to try the drop
    // that also clears the peer's messages from every kind.
    auto again = open(dialogWith(kOpenUser));
    again->drop(true);
    for (const HistoryFilterClass* kind : sixKinds()) {
        EXPECT_FALSE(cachedIn(*kind, keyed)) << kind->name();
        EXPECT_FALSE(cachedIn(*kind, photo)) << kind->name();
    }
    EXPECT_TRUE(cachedIn(plainKind(), kept));
    EXPECT_EQ(again->conversation(), nullptr);

    // Counts the items the screen is asked to build. A rise of exactly one shows that both dropped
    // loaders no longer react to the notification, while the one for "dave" files it without a
    // delegate call.
    const int built = screen->built;
    Notification::performData(MESSAGE_RECEIVE_EVENT, received("bob", wire(0, "bob")));
    settle();
    EXPECT_EQ(screen->built, built + 1) << "only the loader still open made an item";
    EXPECT_EQ(delegate->count(), 0u);
}

}  // namespace
}  // namespace chatstoretest
