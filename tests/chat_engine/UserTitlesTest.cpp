// The five attributed names the users cache keeps on each user: which name
// each shows by the user's kind, its colour and the colour a selected row
// swaps in, the lock of the secret-chat looks, the font and the centring of
// the title-bar names.
#include <gtest/gtest.h>

#include "ChatFakes.h"
#include "chat/engine/ChatIcons.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "platform/ui/GraphicsContext.h"

namespace chattest {
namespace {

using Title = UserTitle (*)(const std::shared_ptr<SVUser>&);

plat::Color rgb(double r, double g, double b) { return plat::Color::rgb255(r, g, b); }

// The text with any attachment character left out.
std::string words(const plat::AttributedString& text) {
    // Works on UTF-16 units, as the attributed text does, and converts at the end. A title led by
    // a lock then compares equal to the bare name.
    std::u16string kept;
    for (char16_t c : text.text())
        if (c != plat::AttributedString::kAttachmentCharacter) kept += c;
    return plat::AttributedString::toUtf8(kept);
}

class UserTitlesTest : public ChatEngineTest {};

TEST_F(UserTitlesTest, EachUserTitleShowsItsNameInItsColourFontAndPlace) {
    UsersManager users;
    const std::string longName(34, 'n');
    // Each user brings one difficulty: the foreign one has angle brackets that must be escaped,
    // and the request one has a name of 34 characters, over the list limit of 30, and a phone
    // number that some titles show in place of the name.
    users.add({TL_userContact::create(1, "Ann", "Lee", 0, "", nullptr, nullptr),
               TL_userForeign::create(2, "Bo", "<Bell>", 7, nullptr, nullptr),
               TL_userRequest::create(3, longName, "", 9, "493012345678", nullptr, nullptr)});
    const auto blue = rgb(29, 128, 204), darkGrey = rgb(51, 51, 51), textGrey = rgb(34, 34, 34),
               green = rgb(69, 139, 66);
    const auto lock = encryptedIconAttachment(), blackLock = encryptedIconAttachmentBlack();
    // An empty `selected` means the title registers no swap for its colour, as with the title-bar
    // names; a null attachment means no lock.
    struct Case {
        int32_t user;
        Title title;
        const char* what;
        std::string text;
        plat::Color color;
        std::optional<plat::Color> selected;
        plat::Font font;
        plat::TextAttachmentPtr attachment;
        bool centred;
    };
    const plat::Font row = plat::Font::named("Helvetica", 14), bar = plat::Font::named("HelveticaNeue", 14);
    // The chat info title cuts the 34 characters to 30, while the secret title bar shows them all.
    const std::string cut(30, 'n');
    const Case cases[] = {
        {1, dialogTitle, "dialog", "Ann Lee", darkGrey, rgb(255, 255, 255), row, nullptr, false},
        {2, dialogTitle, "dialog", "Bo &lt;Bell&gt;", blue, rgb(255, 255, 253), row, nullptr, false},
        {1, dialogTitleEncrypted, "secret dialog", "Ann Lee", green, rgb(255, 255, 255), row, lock, false},
        {3, dialogTitleEncrypted, "secret dialog", "+49 30 12345678", green, rgb(255, 255, 255), row, lock, false},
        {1, chatInfoTitle, "chat info", "Ann Lee", textGrey, rgb(170, 170, 170), plat::Font::named("Helvetica", 12.5),
         nullptr, false},
        {3, chatInfoTitle, "chat info", cut, textGrey, rgb(170, 170, 170), plat::Font::named("Helvetica", 12.5), nullptr,
         false},
        {2, titleForMessage, "title bar", "Bo &lt;Bell&gt;", textGrey, std::nullopt, bar, nullptr, true},
        {3, titleForMessage, "title bar", "+49 30 12345678", textGrey, std::nullopt, bar, nullptr, true},
        {3, encryptedTitleForMessage, "secret title bar", longName, textGrey, std::nullopt, bar, blackLock, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " of user " + std::to_string(c.user));
        // The titles are built when the user is added to the cache; this call only fetches one, so
        // it must be given the held user.
        const auto title = c.title(users.find(c.user));
        ASSERT_TRUE(title);
        EXPECT_EQ(words(*title), c.text);
        const auto& runs = title->runs();
        ASSERT_FALSE(runs.empty());
        // The name is the last run whether or not a lock comes before it, so its style is read
        // from the back and the lock's from the front.
        const auto& name = runs.back().style;
        EXPECT_EQ(name.foregroundColor, c.color);
        EXPECT_EQ(name.font, c.font);
        // Compares two truth values, so a title that is centred when it should not be fails as
        // well.
        EXPECT_EQ(name.alignment == int(plat::TextAlignment::Center), c.centred);
        EXPECT_EQ(runs.front().style.attachment, c.attachment);
        // The map goes from a normal colour to the one a selected row shows. The ASSERT after it
        // guards the dereference: past it, a case with a selected colour has an entry.
        const auto swapped = title->normalColors().find(c.color);
        ASSERT_EQ(swapped != title->normalColors().end(), c.selected.has_value());
        if (c.selected) {
            EXPECT_EQ(swapped->second, *c.selected);
        }
    }
    // Before the cache has built them a user has none.
    EXPECT_FALSE(dialogTitle(TL_userContact::create(4, "Cy", "", 0, "", nullptr, nullptr)));
}

// The selected look of a secret dialog row swaps in the lock's selected form.
TEST_F(UserTitlesTest, ASelectedSecretDialogTitleShowsTheSelectedLock) {
    // Without this check two missing images would both be null and the comparisons below would
    // pass with no lock at all.
    ASSERT_TRUE(encryptedIconAttachment() && encryptedIconSelectedAttachment()) << "the lock images are in the bundle";
    UsersManager users;
    users.add({TL_userContact::create(1, "Ann", "Lee", 0, "", nullptr, nullptr)});
    const auto title = dialogTitleEncrypted(users.find(1));
    ASSERT_TRUE(title);
    // Selecting changes the same title object in place, so its runs are read again after each
    // switch. Going back must restore the normal lock.
    title->setSelected(true);
    EXPECT_EQ(title->runs().front().style.attachment, encryptedIconSelectedAttachment());
    EXPECT_EQ(title->runs().back().style.foregroundColor, rgb(255, 255, 255));
    title->setSelected(false);
    EXPECT_EQ(title->runs().front().style.attachment, encryptedIconAttachment());
}

}  // namespace
}  // namespace chattest
