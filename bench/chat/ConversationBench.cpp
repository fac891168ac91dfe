// Prints, in the shared form of benchsupport/Report.h, offscreen at 700 by
// 600:
// - opening a conversation of 10,000 stored messages among 20,000 to its first
//   drawn frame, by both roads (a service conversation of the local store, a
//   conversation of the chat store read after a restart), median of 10;
//   beside the same first page read by the SQLite C API into a kit table of
//   plain labels, drawn the same way, in the same run;
// - scroll steps (40 points, and a page) over 5,000 text cells, each to its
//   next drawn frame, median and p99 of 200; beside that plain table taking
//   the same steps over 5,000 rows.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchsupport/ApplicationPump.h"
#include "benchsupport/Report.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/store/ChatHistoryController.h"
#include "chat/store/Storage.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/messagelist/MessageTableItem.h"
#include "foundation/BundleStringTable.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "store/DirectoryUserRecord.h"
#include "store/SecretStore.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/lists/OVTableView.h"
#include "uikit/text/OVTextField.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// Fills two stores in a temporary folder, then times a conversation opening by either road and a
// long list being scrolled, each against a bare label table doing the same. Openings run in rounds
// of three, one per road and one plain, so all see similar machine conditions. Scrolling uses one
// screen and one plain table that live to the end of main, and both go through the same step loop.
// The chat engine holds a non-owning pointer to the chat store, so the histories are dropped, the
// queues settled and the engine emptied before the stores go. The message count is a variable
// because main may overwrite it, which has to happen before the stores are filled.
int kPerConversation = 10000;  // `chat_conversation_bench [messages]` for a quicker look
constexpr int kScrollCells = 5000;
constexpr int32_t kChatPeer = 42, kOtherChatPeer = 43;
constexpr int64_t kFirstTime = 1700000000000;  // milliseconds
const plat::Rect kFrame{{0, 0}, {700, 600}};

double msSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Sorts its own copy, so the caller's samples keep their order. The index is p times the count,
// cut down and held to the last one: 10 values at 0.5 give index 5, the sixth smallest, and 200
// values at 0.99 give index 198, the second slowest. Needs at least one value.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Both parties below share the local id and differ in the remote one, so a conversation is picked
// out only by the pair. The number serves as the sender's id in stored texts and as the user
// attached to the conversation.
struct Party {
    const char* local;
    const char* remote;
    const char* number;
};
constexpr Party kBob{"11111111-aaaa-bbbb-cccc-000000000001", "22222222-aaaa-bbbb-cccc-000000000002", "bob"};
constexpr Party kCarol{"11111111-aaaa-bbbb-cccc-000000000001", "33333333-aaaa-bbbb-cccc-000000000003", "carol"};

// Gives the encoded form that goes into the message content column; readPage decodes the same
// form, so the plain table pays for decoding too. A text that fails to encode becomes an empty
// string.
std::string wireText(const std::string& from, const std::string& text, int64_t time) {
    lumMessage message = lumMessage::initTextMessageWithContent(text);
    message.mFromUserId = from;
    message.mCreateTime = time;
    return message.encodeToString().value_or("");
}

class BenchPerson : public DirectoryUserRecord {
public:
    explicit BenchPerson(std::string id) : id_(std::move(id)) {}
    std::string lumUserId() const override { return id_; }

private:
    std::string id_;
};

std::shared_ptr<TL_conversation> serviceConversation(const Party& party) {
    auto dialog = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
    dialog->wType = 1;
    dialog->mLocalUUID = party.local;
    dialog->mRemoteUUID = party.remote;
    attachLumUser(dialog, std::make_shared<BenchPerson>(party.number));
    return dialog;
}

// The top message id equals the per-conversation count because fill numbers this peer's messages
// from 1 up to that count. The date is later than that of every message filled in.
std::shared_ptr<TL_conversation> chatConversation() {
    const int32_t top = kPerConversation, date = 1700000000 - 1;
    return TL_conversation::create(TL_peerUser::create(kChatPeer), top, 0, date, nullptr, top, 0, date);
}

std::filesystem::path madeFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    return folder;
}

// Both stores, each with two conversations of 10,000 texts, interleaved.
struct Stores {
    explicit Stores(const std::filesystem::path& root)
        : defaults(root / "defaults.json"), local(madeFolder(root / "local"), SecretStore::openFile(root / "s.dat", root / "s.key")) {
        local.setUserid(1);
        local.setMCallId("alice");
        StorageSettings settings;
        settings.databaseFolder = root / "database";
        settings.accountId = [] { return std::string("1001"); };
        settings.defaults = &defaults;
        chat = std::make_unique<Storage>(settings);
    }
    void fill() {
        for (int i = 0; i < kPerConversation; ++i) {
            for (const Party* party : {&kBob, &kCarol}) {
                // Both parties get a text at the same minute, so the two conversations interleave
                // in the table and a page of one has to be picked from among the other's rows.
                const int64_t time = kFirstTime + int64_t(i) * 60000;
                local.insertMessagesTab(0, party->local, party->remote, 0, 0, 3, time, party->number, "alice",
                                        wireText(party->number, "message " + std::to_string(i) + " of " + party->number, time),
                                        std::nullopt, 200, "");
            }
        }
        MessageList batch;
        for (int i = 0; i < kPerConversation; ++i) {
            for (int32_t peer : {kChatPeer, kOtherChatPeer}) {
                // Ids must not collide between the peers: with 10,000 each, the first peer takes 1
                // to 10,000 and the other 10,001 to 20,000.
                const int32_t id = peer == kChatPeer ? i + 1 : kPerConversation + i + 1;
                // Dates here are in seconds, unlike the local store's milliseconds, and rise by
                // one for each i: with 10,000 per conversation they run from 1699980000 to
                // 1699989999.
                batch.push_back(TL_localMessage::create(id, peer, TL_peerUser::create(peer), false, false,
                                                        1700000000 - 2 * kPerConversation + i, "chat text " + std::to_string(i),
                                                        TL_messageMediaEmpty::create(), id, 1000000 + id, 2));
            }
            // Each turn adds two messages, so a batch goes out every 2,500 turns. The insert after
            // the loop takes the remainder, which is the whole set on a short run of 100 (200
            // messages) and nothing at 10,000.
            if (batch.size() >= 5000) {
                chat->insertMessages(batch, nullptr);
                batch.clear();
            }
        }
        chat->insertMessages(batch, nullptr);
        chat->queue()->inDatabaseWithDealocing([](SqlConnection&) {});
    }
    plat::UserDefaults defaults;
    sqlBase local;
    std::unique_ptr<Storage> chat;
};

// Waits behind the work already on the stage queue, then behind what is on the main queue. The
// second round catches stage work that main-queue blocks of the first round sent off, and the
// main-queue blocks that follow from it.
void settle() {
    for (int round = 0; round < 2; ++round) {
        ASQueue::dispatchOnStageQueue([] {}, true);
        bool posted = false;
        plat::dispatchMain([&] { posted = true; });
        testsupport::pumpUntil([&] { return posted; }, 20);
    }
}

std::shared_ptr<MessagesViewController> makeScreen(Stores& stores) {
    ConversationLinks links = ConversationLinks::unlinked();
    links.store = &stores.local;
    links.chatStorage = stores.chat.get();
    links.ownId = [] { return std::optional<std::string>("alice"); };
    auto screen = OVViewController::make<MessagesViewController>(kFrame, links);
    // The view is asked for here so that this first request falls outside the timed part of
    // openOnce.
    screen->view();
    return screen;
}

// Opening to the first drawn frame with the first page in the list.
double openOnce(Stores& stores, bool servicePath) {
    // Histories left by the previous opening would let this one skip the store, so they are
    // dropped and their pending work is drained first.
    ChatHistoryController::dropAll();
    settle();
    plat::Window window(kFrame);
    auto screen = makeScreen(stores);
    window.setContentView(screen->view());
    window.makeKeyAndOrderFront();
    // The empty screen is shown and drawn before the clock starts, so the figure holds the
    // conversation's opening and not the window's.
    window.displayIfNeeded();
    const auto begin = Clock::now();
    if (servicePath) screen->setCurrentConversation1(serviceConversation(kBob));
    else screen->setCurrentConversation(chatConversation());
    // One item alone is not taken as a loaded page. When the wait runs out, the message below goes
    // to stderr and the time is still returned, so that sample contains the whole wait.
    testsupport::pumpUntil([&] { return screen->messagesCount() > 1; }, 30);
    window.displayIfNeeded();
    window.snapshot();
    const double ms = msSince(begin);
    if (screen->messagesCount() <= 1)
        std::fprintf(stderr, "the %s road showed no page (%zu items, %d stored)\n", servicePath ? "service" : "chat store",
                     screen->messagesCount(), stores.local.getMessageCount());
    screen->drop();
    return ms;
}

class LabelItem : public OVRowItem {
public:
    LabelItem(uint64_t n, std::string text) : n_(n), text(std::move(text)) {}
    uint64_t hash() override { return n_ + 1; }

private:
    uint64_t n_;

public:
    std::string text;
};

// A recycled row keeps its label and frame and only has its text replaced; an item of another type
// leaves the old text in place.
class LabelRow : public OVRowView {
public:
    using OVRowView::OVRowView;
    void initialize() override {
        OVRowView::initialize();
        label = OVTextField::defaultTextField();
        label->setFrame(plat::Rect{{10, 4}, {660, 20}});
        addSubview(label);
    }
    void setItem(const OVRowItemPtr& item, bool selected) override {
        OVRowView::setItem(item, selected);
        if (auto row = std::dynamic_pointer_cast<LabelItem>(item)) label->setStringValue(row->text);
    }
    std::shared_ptr<OVTextField> label;
};

// The fixed height of 40 has to agree with the size of the cached rows and with the document
// height main computes for the scroll steps. Selection is refused throughout.
class LabelRows : public OVTableViewDelegate {
public:
    explicit LabelRows(OVTableView& t) : table(t) {}
    double rowHeight(uint64_t, const OVRowItemPtr&) override { return 40; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t, const OVRowItemPtr&) override {
        return table.cacheViewForClass<LabelRow>("label", plat::Size{700, 40});
    }
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return false; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return false; }
    void selectionDidChange(int64_t, const OVRowItemPtr&) override {}
    OVTableView& table;
};

// The newest `limit` texts of bob's conversation, decoded.
std::vector<std::string> readPage(const std::filesystem::path& file, int limit) {
    std::vector<std::string> texts;
    sqlite3* db = nullptr;
    // Read-only mode creates no file, so a wrong path ends here with an empty page.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return texts;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "select Message_Content from MessagesTab where Local_UUID = ?1 and Remote_UUID = ?2 "
                       "order by Create_Time desc limit ?3",
                       -1, &select, nullptr);
    // The ids are constants that live as long as the program, so SQLite may use them without a
    // copy.
    sqlite3_bind_text(select, 1, kBob.local, -1, SQLITE_STATIC);
    sqlite3_bind_text(select, 2, kBob.remote, -1, SQLITE_STATIC);
    sqlite3_bind_int(select, 3, limit);
    while (sqlite3_step(select) == SQLITE_ROW) {
        // The column's text is valid only until the next step or the finalize, so it is decoded
        // within the turn. A NULL body is decoded as an empty string.
        const auto* body = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        lumMessage message;
        message.decodeFromString(body ? body : "");
        texts.push_back(message.mContent.value_or(""));
    }
    // The statement goes before the connection, since sqlite3_close refuses to close while a
    // statement is still open.
    sqlite3_finalize(select);
    sqlite3_close(db);
    return texts;
}

double plainOpenOnce(const std::filesystem::path& file, int limit) {
    plat::Window window(kFrame);
    window.makeKeyAndOrderFront();
    window.displayIfNeeded();
    // Building the table, reading the page, decoding it and inserting the rows all count; only the
    // empty window is made ready beforehand.
    const auto begin = Clock::now();
    auto table = OVTableView::make(kFrame);
    LabelRows rows(*table);
    table->setDelegate(&rows);
    std::vector<OVRowItemPtr> items;
    uint64_t n = 0;
    for (auto& text : readPage(file, limit)) items.push_back(std::make_shared<LabelItem>(n++, std::move(text)));
    table->insert(items, 0, true);
    window.setContentView(table->containerView());
    window.displayIfNeeded();
    window.snapshot();
    const double ms = msSince(begin);
    // The table was given a plain pointer to rows, which is destroyed before the table, so the
    // link is cut first.
    table->setDelegate(nullptr);
    return ms;
}

// Each step to its next drawn frame, down the whole list and back.
template <typename Scroll>
std::vector<double> steps(plat::Window& window, double documentHeight, double step, Scroll&& scrollTo) {
    std::vector<double> times;
    double y = 0;
    for (int i = 0; i < 200; ++i) {
        // The first 100 steps go down and the next 100 up. At 40 points that reaches 4,000 and
        // ends at 0 again, so a following run starts from the top. The clamp holds y in the
        // document when the list is shorter than 100 steps.
        y += (i / 100 == 0 ? step : -step);
        y = std::clamp(y, 0.0, documentHeight);
        const auto begin = Clock::now();
        scrollTo(y);
        window.displayIfNeeded();
        window.snapshot();
        times.push_back(msSince(begin));
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the application object, which reads the variable as it is built. A
    // platform already set by the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    benchsupport::pumpThroughApplication(app);
    // An argument that is not a number reads as 0 and becomes 100, the least accepted.
    if (argc > 1) kPerConversation = std::max(100, std::atoi(argv[1]));
    BundleStringTable::installFromBundle();
    ChatEngine::start();
    // Declared before the stores so that the folder outlives the databases in it.
    testsupport::TempDir dir;
    Stores stores(dir.path());
    const auto filling = Clock::now();
    stores.fill();
    std::fprintf(stderr, "set-up: %d + %d local rows and as many chat-store rows in %.1f s\n", kPerConversation,
                kPerConversation, msSince(filling) / 1000);
    // The deleter does nothing because the stores own the object; the engine must let go of it
    // before they are destroyed.
    ChatEngine::install(std::shared_ptr<ChatStoreLink>(stores.chat.get(), [](ChatStoreLink*) {}),
                        std::make_shared<ChatManagersLink>());

    // For the 600-point frame this is 542 / 30, cut down to 18. Eighteen rows of 40 points make
    // 720, enough to fill the plain window.
    const int firstLimit = int((kFrame.size.height - 58) / 30);
    std::vector<double> service, chat, plain;
    for (int round = 0; round < 10; ++round) {
        service.push_back(openOnce(stores, true));
        chat.push_back(openOnce(stores, false));
        // This path has to match where the local store puts its file under its folder; otherwise
        // readPage finds nothing and an empty table is timed.
        plain.push_back(plainOpenOnce(dir / "local" / "Lumoro Phone" / sqlBase::kDatabaseFileName, firstLimit));
    }

    // 5,000 text cells in one screen, against 5,000 plain rows.
    plat::Window window(kFrame);
    auto screen = makeScreen(stores);
    window.setContentView(screen->view());
    window.makeKeyAndOrderFront();
    screen->setCurrentConversation1(serviceConversation(kCarol));
    // Lets the conversation's own first page arrive before the long page is added behind it.
    settle();
    HistoryItems page;
    // Counts down so that the page runs from the newest text to the oldest.
    for (int i = kScrollCells; i >= 1; --i) {
        lumMessage message = lumMessage::initTextMessageWithContent("scrolled text " + std::to_string(i));
        message.mCreateTime = kFirstTime + int64_t(i) * 60000;
        message.mFromUserId = "carol";
        auto item = MessageTableItem::messageItemFromObject1(message);
        item->setLumUser(std::make_shared<BenchPerson>("carol"));
        page.push_back(item);
    }
    // The current count is the insert position, so the page goes after the items already there and
    // the list ends up with more than 5,000.
    screen->messagesLoadedTryToInsert(page, int64_t(screen->messagesCount()), true);
    window.displayIfNeeded();
    auto scroll = screen->scrollView();
    // Read only after the insert and a display, so that it covers the new cells; it is the limit
    // the steps are clamped to.
    const double cellsHeight = scroll->documentSize().height;
    auto cellSteps = [&](double step) {
        return steps(window, cellsHeight, step, [&](double y) { scroll->scrollToPoint({0, y}, false); });
    };
    const auto cellLines = cellSteps(40);
    // A page is the height of the scroll view itself, which the screen may make smaller than the
    // window; the plain table below steps by the full 600.
    const auto cellPages = cellSteps(scroll->frame().size.height);

    plat::Window plainWindow(kFrame);
    auto table = OVTableView::make(kFrame);
    LabelRows rows(*table);
    table->setDelegate(&rows);
    std::vector<OVRowItemPtr> items;
    for (int i = 0; i < kScrollCells; ++i) items.push_back(std::make_shared<LabelItem>(uint64_t(i), "plain " + std::to_string(i)));
    table->insert(items, 0, true);
    plainWindow.setContentView(table->containerView());
    plainWindow.makeKeyAndOrderFront();
    plainWindow.displayIfNeeded();
    // 5,000 rows of 40 points make 200,000, so even 100 page steps of 600 stay within the list.
    const double rowsHeight = double(kScrollCells) * 40;
    auto plainSteps = [&](double step) {
        return steps(plainWindow, rowsHeight, step, [&](double y) { table->scrollView()->scrollToPoint({0, y}, false); });
    };
    const auto plainLines = plainSteps(40);
    const auto plainPages = plainSteps(kFrame.size.height);
    std::printf("cells: %zu in %.0f points\n", screen->messagesCount(), cellsHeight);

    using benchsupport::report;
    const char* plainName = "the same page read by the SQLite C API into a kit table of labels";
    // Each figure is reported twice: against the plain table, with at most twice its time as the
    // bound, and then alone against a fixed limit in milliseconds.
    report({"chat.conversation_open_service", percentile(service, 0.5), "ms", percentile(plain, 0.5), plainName,
            benchsupport::ratioAtMost(2)});
    report({"chat.conversation_open_service_time", percentile(service, 0.5), "ms", std::nullopt, "",
            benchsupport::valueBelow(100)});
    report({"chat.conversation_open_chat_store", percentile(chat, 0.5), "ms", percentile(plain, 0.5), plainName,
            benchsupport::ratioAtMost(2)});
    report({"chat.conversation_open_chat_store_time", percentile(chat, 0.5), "ms", std::nullopt, "",
            benchsupport::valueBelow(100)});
    const char* tableName = "a kit table of 5,000 labels taking the same steps";
    // With 200 steps the p99 is the second slowest, so a single stray step does not decide the
    // figure.
    report({"chat.conversation_scroll_40pt_p99", percentile(cellLines, 0.99), "ms", percentile(plainLines, 0.99),
            tableName, benchsupport::ratioAtMost(2)});
    report({"chat.conversation_scroll_40pt_p99_time", percentile(cellLines, 0.99), "ms", std::nullopt, "",
            benchsupport::valueBelow(8)});
    report({"chat.conversation_scroll_page_p99", percentile(cellPages, 0.99), "ms", percentile(plainPages, 0.99),
            tableName, benchsupport::ratioAtMost(2)});
    report({"chat.conversation_scroll_page_p99_time", percentile(cellPages, 0.99), "ms", std::nullopt, "",
            benchsupport::valueBelow(8)});
    // The order matters: the delegate link is cut while rows still exists, the screen and
    // histories let go of the stores, settling runs what they left queued while the stores are
    // alive, and only then is the engine emptied.
    table->setDelegate(nullptr);
    screen->drop();
    ChatHistoryController::dropAll();
    settle();
    ChatEngine::install(nullptr, nullptr);
    return 0;
}
