// Prints, in the shared form of benchsupport/Report.h, offscreen at 700 by
// 600: 50 picked texts of bob's conversation forwarded to carol, from the
// forward (the selection taken, carol's conversation opened, the waiting
// forward run by her first stored batch) to the frame that shows the 50 new
// rows in her conversation; beside the same 50 texts sent one by one
// through the composer of her open conversation to the frame that shows
// them, in the same run, median of 7 rounds taken in turns.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ConversationBenchSupport.h"
#include "benchsupport/ApplicationPump.h"
#include "benchsupport/Report.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "chat/ui/messagelist/MessagesBottomView.h"
#include "foundation/BundleStringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "schema/Schema.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTexts = 50, kRounds = 7;
const plat::Rect kFrame{{0, 0}, {700, 600}};

double msSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

std::shared_ptr<TL_conversation> oneToOne(const std::string& remote, const std::string& number) {
    auto dialog = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
    dialog->wType = 1;
    dialog->mLocalUUID = "alice";
    dialog->mRemoteUUID = remote;
    attachLumUser(dialog, std::make_shared<benchchat::Person>(number));
    return dialog;
}

std::string textOf(int round, int n) { return "round " + std::to_string(round) + " text " + std::to_string(n); }

struct Run {
    explicit Run(benchchat::ConversationBenchStores& stores) : screen(OVViewController::make<MessagesViewController>(kFrame, stores.links())) {
        window.setContentView(screen->view());
        window.makeKeyAndOrderFront();
    }
    // Waits until the list holds `rows` and draws the frame that shows them.
    bool shown(size_t rows) {
        const bool reached = testsupport::pumpUntil([&] { return screen->messagesCount() >= rows; }, 60);
        window.displayIfNeeded();
        window.snapshot();
        return reached;
    }
    plat::Window window{kFrame};
    std::shared_ptr<MessagesViewController> screen;
};

// Bob's conversation with the round's 50 texts, all picked, then forwarded to carol.
double forwardOnce(benchchat::ConversationBenchStores& stores, int round) {
    Run run(stores);
    run.screen->setCurrentConversation1(oneToOne("bob-" + std::to_string(round), "bob"));
    benchchat::settleConversationBench();
    benchchat::loadCarolsTexts(*run.screen, kTexts, [round](int n) { return textOf(round, n); });
    for (size_t i = 0; i < run.screen->messagesCount(); ++i)
        if (auto item = run.screen->objectAtIndex(i); item && item->message1()) run.screen->setSelectedMessage(item, true);
    benchchat::settleConversationBench();
    auto carol = oneToOne("carol-forward-" + std::to_string(round), "carol");

    const auto begin = Clock::now();
    const std::vector<lumMessage> picked = run.screen->selectedServiceMessages();
    run.screen->cancelSelectionAndScrollToBottom();
    std::weak_ptr<MessagesViewController> weak = run.screen;
    run.screen->setDidUpdatedTable([weak, picked] {
        if (auto screen = weak.lock()) screen->forwardServiceMessages(picked);
    });
    run.screen->setCurrentConversation1(carol);
    const bool ok = run.shown(size_t(kTexts) + 1);
    const double ms = msSince(begin);
    if (!ok || picked.size() != size_t(kTexts))
        std::fprintf(stderr, "the forward showed %zu rows of %zu picked\n", run.screen->messagesCount(), picked.size());
    return ms;
}

// Carol's open conversation; the 50 texts typed into the composer and sent one by one.
double composeOnce(benchchat::ConversationBenchStores& stores, int round) {
    Run run(stores);
    run.screen->setCurrentConversation1(oneToOne("carol-composed-" + std::to_string(round), "carol"));
    benchchat::settleConversationBench();
    const size_t before = run.screen->messagesCount();
    const auto begin = Clock::now();
    for (int n = 1; n <= kTexts; ++n) {
        run.screen->bottomView()->setInputMessageString(textOf(round, n), true);
        run.screen->sendMessage();
    }
    const bool ok = run.shown(before + size_t(kTexts));
    const double ms = msSince(begin);
    if (!ok) std::fprintf(stderr, "the composer showed %zu rows\n", run.screen->messagesCount());
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    benchsupport::pumpThroughApplication(app);
    BundleStringTable::installFromBundle();
    ChatEngine::start();
    testsupport::TempDir dir;
    benchchat::ConversationBenchStores stores(dir.path());

    std::vector<double> forwarded, composed;
    for (int round = 0; round < kRounds; ++round) {
        forwarded.push_back(forwardOnce(stores, round));
        composed.push_back(composeOnce(stores, round));
        ChatHistoryController::dropAll();
        benchchat::settleConversationBench();
    }
    benchsupport::report({"chat.forward_50_texts_to_rows_shown_median", benchchat::percentileOf(forwarded, 0.5), "ms",
                          benchchat::percentileOf(composed, 0.5), "the same 50 texts sent through the composer",
                          benchsupport::ratioAtMost(1.5)});
    return 0;
}
