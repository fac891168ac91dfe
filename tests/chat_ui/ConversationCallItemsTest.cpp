// The call items of the conversation's action menu: offered in a one-to-one
// service conversation only, in their order, each handing the peer to the
// call screens; a peer the directory does not know is called by the
// conversation's id.

#include "ConversationFixture.h"
#include "chat/ui/conversation/ConversationCalls.h"
#include "conference/lumConference.h"
#include "schema/local/TL_conversation.h"
#include "uikit/controls/OVImageButton.h"

namespace chatuitest {
namespace {

// A recording double stands in for the call screens: the fixture hands it over through
// callScreens(), and every call it receives becomes one line of kind and peer number. The tests
// open a conversation, run the entries of callMenuItems() or the screen's own call methods, and
// compare the recorded list whole, so that order, number of calls and peer are checked at once.
// The fixture keeps its own shared pointer to the recorder, which is how a test reads the list
// afterwards.
class RecordingCalls : public ConversationCalls {
public:
    void voiceCall(const ConversationCallPeer& peer) override { note("voice", peer); }
    void videoCall(const ConversationCallPeer& peer) override { note("video", peer); }
    void makeVideoCall(const ConversationCallPeer& peer) override { note("makeVideo", peer); }
    void monitorCall(const ConversationCallPeer& peer) override { note("monitor", peer); }
    void desktopShare(const ConversationCallPeer& peer) override { note("share", peer); }
    std::vector<std::string> calls;

private:
    void note(const std::string& kind, const ConversationCallPeer& peer) {
        calls.push_back(kind + " " + peer.number);
        // The banner callback is optional, so it is tested first. It runs inside the call, which
        // takes the screen's handler through the test as well.
        if (peer.banner) peer.banner(3);
    }
};

class ConversationCallItems : public ConversationTest {
protected:
    std::shared_ptr<ConversationCalls> callScreens() override { return recorder; }
    std::vector<std::string> titles() {
        std::vector<std::string> keys;
        for (const auto& item : screen->callMenuItems()) keys.push_back(item.first);
        return keys;
    }
    // Made by its initializer, before SetUp() runs, so callScreens() has a recorder to return
    // during the set-up.
    std::shared_ptr<RecordingCalls> recorder = std::make_shared<RecordingCalls>();
};

}  // namespace

TEST_F(ConversationCallItems, AOneToOneConversationOffersTheFourCallsToItsPeerInOrder) {
    screen->setCurrentConversation1(bobsConversation());
    settle();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Voice Call", "Video Call", "Monitor Call", "Desktop Share"}));
    for (const auto& item : screen->callMenuItems()) item.second();
    // This call is not one of the four menu entries, so it is made directly and is expected fifth,
    // after them.
    screen->makeVideoCall();
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"voice bob", "video bob", "monitor bob", "share bob", "makeVideo bob"}));
    ASSERT_TRUE(screen->rightButton());
    EXPECT_EQ(screen->rightButton()->superview(), screen->normalNavigationRightView().get());
}

TEST_F(ConversationCallItems, APeerOutsideTheDirectoryIsCalledByTheConversationsId) {
    auto dialog = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
    dialog->wType = 1;
    dialog->mLocalUUID = kLocal;
    dialog->mRemoteUUID = "7881000009";
    screen->setCurrentConversation1(dialog);
    settle();
    screen->voiceCallItem();
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"voice 7881000009"}));
}

TEST_F(ConversationCallItems, GroupsAndConferencesOfferNoCallsAndTheirItemsCallNobody) {
    for (int32_t kind : {2, 3}) {
        auto dialog = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
        dialog->wType = kind;
        dialog->conference = lumConference::initWithNewUUID("0123456789abcdef0123456789abcdef");
        dialog->mRemoteUUID = "0123456789abcdef0123456789abcdef";
        screen->setCurrentConversation1(dialog);
        settle();
        EXPECT_TRUE(titles().empty()) << kind;
        // An empty menu does not prove that the item methods themselves hold back, so two of them
        // are run directly for both kinds of conversation.
        screen->voiceCallItem();
        screen->desktopShareItem();
    }
    EXPECT_TRUE(recorder->calls.empty());
}

}  // namespace chatuitest
