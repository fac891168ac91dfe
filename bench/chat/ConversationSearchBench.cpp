// Prints, in the shared form of benchsupport/Report.h, offscreen at 700 by
// 600: a keystroke of the in-conversation search over 5,000 loaded texts
// to its next drawn frame with the marks, one letter that every text holds
// several times (the worst case: every text is a hit), median and p99 of
// 60; beside the kit's findCaseInsensitive finding every occurrence of the
// same letter in those texts alone, in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchsupport/ApplicationPump.h"
#include "ConversationBenchSupport.h"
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
#include "uikit/text/TextSearch.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLoadedTexts = 5000;
constexpr int kKeystrokes = 60;
const plat::Rect kFrame{{0, 0}, {700, 600}};

double msSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

std::string loadedText(int i) { return "a searched text, number " + std::to_string(i) + ", seen at least twice"; }

// Every occurrence of the letter in each text, by the kit's search alone.
double findOnly(const std::vector<std::u16string>& texts, const std::u16string& letter, size_t& hits) {
    const auto begin = Clock::now();
    hits = 0;
    for (const auto& text : texts) {
        size_t from = 0;
        while (from < text.size()) {
            auto hit = findCaseInsensitive(text.substr(from), letter);
            if (!hit) break;
            ++hits;
            from += size_t(hit->location) + 1;
        }
    }
    return msSince(begin);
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
    ConversationLinks links = stores.links();
    auto screen = OVViewController::make<MessagesViewController>(kFrame, links);
    plat::Window window(kFrame);
    window.setContentView(screen->view());
    window.makeKeyAndOrderFront();
    auto dialog = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
    dialog->wType = 1;
    dialog->mLocalUUID = "11111111-aaaa-bbbb-cccc-000000000001";
    dialog->mRemoteUUID = "33333333-aaaa-bbbb-cccc-000000000003";
    attachLumUser(dialog, std::make_shared<benchchat::Carol>());
    screen->setCurrentConversation1(dialog);
    benchchat::settleConversationBench();

    benchchat::loadCarolsTexts(*screen, kLoadedTexts, loadedText);
    std::vector<std::u16string> texts;
    for (int i = kLoadedTexts; i >= 1; --i) texts.push_back(plat::AttributedString::fromUtf8(loadedText(i)));
    window.displayIfNeeded();
    screen->hideSearchBox(false);
    screen->showSearchBox();
    testsupport::pumpUntil([&] { return screen->scrollView()->frame().height() <= kFrame.size.height - 98; }, 5);
    // The slide's last frame is drawn before the first keystroke, and the
    // frame grab's buffers are made (its first two grabs touch fresh pages):
    // each keystroke's figure holds its own work alone.
    for (int i = 0; i < 2; ++i) {
        window.displayIfNeeded();
        window.snapshot();
    }

    // Two letters in turn, so that every keystroke changes the text: each is
    // in every text at least twice.
    const std::vector<std::string> letters{"e", "t"};
    std::vector<double> keystrokes, finds;
    size_t shownHits = 0, foundHits = 0;
    for (int i = 0; i < kKeystrokes; ++i) {
        const std::string& letter = letters[size_t(i) % letters.size()];
        const auto begin = Clock::now();
        screen->searchMessagesView()->searchFieldTextChange(letter);
        window.displayIfNeeded();
        window.snapshot();
        keystrokes.push_back(msSince(begin));
        finds.push_back(findOnly(texts, plat::AttributedString::fromUtf8(letter), foundHits));
    }
    // Read once, after the keystrokes: the hit list's entries are made for
    // whoever asks for them, which no keystroke does.
    shownHits = screen->searchItems().size();
    std::printf("hits: %zu shown, %zu found by the kit alone, over %zu rows\n", shownHits, foundHits,
                screen->messagesCount());
    std::printf("keystrokes (ms):");
    for (double ms : keystrokes) std::printf(" %.1f", ms);
    std::printf("\n");

    using benchsupport::report;
    const char* reference = "findCaseInsensitive over the 5,000 texts alone";
    report({"chat.conversation_search_keystroke", benchchat::percentileOf(keystrokes, 0.5), "ms", benchchat::percentileOf(finds, 0.5), reference,
            benchsupport::ratioAtMost(2)});
    report({"chat.conversation_search_keystroke_p99", benchchat::percentileOf(keystrokes, 0.99), "ms", benchchat::percentileOf(finds, 0.99),
            reference, benchsupport::ratioAtMost(2)});
    report({"chat.conversation_search_keystroke_p99_time", benchchat::percentileOf(keystrokes, 0.99), "ms", std::nullopt, "",
            benchsupport::valueBelow(16)});
    screen->drop();
    return 0;
}
