// The placeholder of an empty conversation: the notice, centred in a
// column 230 wide, for every kind of conversation but a secret chat, which
// gets the introduction with a lock bullet before each explanation; the
// spinner takes the text's place while the history loads.

#include <gtest/gtest.h>

#include <algorithm>

#include "chat/ui/messagelist/NoMessagesView.h"
#include "foundation/LocalizedStringTable.h"
#include "schema/Schema.h"

namespace chatuitest {
namespace {
namespace placeholdertest {

using namespace lumoro;

std::shared_ptr<TL_conversation> conversationOf(std::shared_ptr<SVPeer> peer) {
    return TL_conversation::create(std::move(peer), 0, 0, 0, nullptr, 0, 0, 0);
}

int bullets(const plat::AttributedString& text) {
    return int(std::count(text.text().begin(), text.text().end(), plat::AttributedString::kAttachmentCharacter));
}

TEST(NoMessagesView, ASecretChatShowsTheIntroductionAndEveryOtherKindTheNoticeCentred) {
    auto view = OVView::make<NoMessagesView>(plat::Rect(0, 60, 500, 400));
    // A fresh placeholder shows the introduction.
    EXPECT_EQ(bullets(view->field()->attributedStringValue()), 4);
    const std::string notice = LocalizedStringTable::lookup("Conversation.NoMessages");
    for (auto conversation : {std::shared_ptr<TL_conversation>(), conversationOf(TL_peerUser::create(5)),
                              conversationOf(TL_peerChat::create(5)), conversationOf(TL_peerBroadcast::create(5))}) {
        view->setConversation(conversation);
        EXPECT_EQ(view->text(), notice);
        const plat::Rect field = view->field()->frame();
        EXPECT_EQ(field.width(), 230);
        EXPECT_EQ(field.minX(), 135);
        EXPECT_NEAR(field.midY(), 200, 1);
    }
    view->setConversation(conversationOf(TL_peerSecret::create(5)));
    const plat::AttributedString secret = view->field()->attributedStringValue();
    EXPECT_EQ(bullets(secret), 4);
    EXPECT_EQ(bullets(view->secret()), 4);
    // No bullet before the heading: the first one follows it.
    const std::u16string heading = plat::AttributedString::fromUtf8(LocalizedStringTable::lookup("Secret.join.secret_chats"));
    EXPECT_EQ(secret.text().find(plat::AttributedString::kAttachmentCharacter), heading.size());
}

TEST(NoMessagesView, LoadingShowsTheSpinnerInPlaceOfTheText) {
    auto view = OVView::make<NoMessagesView>(plat::Rect(0, 60, 500, 400));
    view->setConversation(nullptr);
    view->setLoading(true);
    EXPECT_TRUE(view->field()->isHidden());
    EXPECT_FALSE(view->progress()->isHidden());
    EXPECT_TRUE(view->progress()->isAnimating());
    view->setLoading(false);
    EXPECT_FALSE(view->field()->isHidden());
    EXPECT_TRUE(view->progress()->isHidden());
    EXPECT_FALSE(view->progress()->isAnimating());
    // Hiding rebuilds the text of the stored conversation.
    view->setConversation(conversationOf(TL_peerSecret::create(9)));
    view->field()->setStringValue("stale");
    view->setHidden(true);
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(bullets(view->field()->attributedStringValue()), 4);
}

}  // namespace placeholdertest
}  // namespace
}  // namespace chatuitest
