// The name field: when a title is rebuilt and when it is not, name updates
// from the bus, the selected look, the search highlight (Latin and Cyrillic),
// and that a reused field forgets whoever it showed before.

#include <gtest/gtest.h>

#include "foundation/Notification.h"
#include "uikit/text/OVNameTextField.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::Color;

namespace {

// A schema object whose titles are rebuilt on every ask, counting the asks.
template <class Base>
class FakeTitled : public Base {
public:
    // Id and name are fixed for the object's life, so the tests play a renaming by making a second
    // object with the same id and another name.
    FakeTitled(int32_t id, std::string name) : id_(id), name_(std::move(name)) {}
    int32_t n_id() const override { return id_; }
    // Builds a new string on each call, so asks equals the number of rebuilds the field has
    // caused. The lock is added only for the encrypted selector, which makes the chosen selector
    // visible in the text as well.
    std::shared_ptr<plat::AttributedString> title(OVTitleSelector selector) const override {
        ++asks;
        lastSelector = selector;
        auto t = OVNameTextField::nameTitle(name_);
        if (selector == OVTitleSelector::dialogTitleEncrypted) t->appendString(std::string(" 🔒"));
        return t;
    }
    // Mutable because title() is const and still has to count.
    mutable int asks = 0;
    mutable OVTitleSelector lastSelector = OVTitleSelector::dialogTitle;

private:
    int32_t id_;
    std::string name_;
};
using User = FakeTitled<OVNameUser>;
using Chat = FakeTitled<OVNameChat>;
using Broadcast = FakeTitled<OVNameBroadcast>;

// Knows a name and offers no id, unlike the titled objects above.
class DirectoryUser : public OVNameDirectoryUser {
public:
    explicit DirectoryUser(std::string name) : name_(std::move(name)) {}
    std::string getName() const override { return name_; }

private:
    std::string name_;
};

// Keeps the field's text as it was at each call, so both the number of calls and their order can
// be checked.
class Told : public OVNameTextFieldProtocol {
public:
    void OVNameTextFieldDidChanged(OVNameTextField& field) override { texts.push_back(field.stringValue()); }
    std::vector<std::string> texts;
};

// The parameter type makes the posted value an OVNameUserPtr even when the caller passes a User;
// the chat and broadcast posts below do the same with an explicit conversion. The tests read the
// field right after posting, so they rely on the observers having run by then.
void postUserName(const OVNameUserPtr& user) {
    Notification::performData(USER_UPDATE_NAME, std::make_shared<UserInfo>(UserInfo{{"user", user}}));
}

// The colour shown at `index` of the field's text.
std::optional<Color> colorAt(const OVNameTextField& field, int64_t index) {
    return field.attributedStringValue().styleAt(index).foregroundColor;
}

}  // namespace

TEST(OVNameTextField, ASecondIdenticalSetDoesNotRebuildButUpdateDoes) {
    auto field = OVNameTextField::make();
    auto told = std::make_shared<Told>();
    // The delegate is set before the first title so that this one is reported too.
    field->setNameDelegate(told);
    auto ann = std::make_shared<User>(5, "Ann Lee");
    field->setUser(ann);
    // Same user and same type: the title is not asked for again and the delegate hears nothing.
    field->setUser(ann);
    EXPECT_EQ(ann->asks, 1);
    EXPECT_EQ(told->texts, std::vector<std::string>{"Ann Lee"});

    field->setUser(ann, true);  // same user, other type: rebuilt with the secret title
    EXPECT_EQ(field->type(), OVNameTextField::SecretChatUser);
    EXPECT_EQ(ann->lastSelector, OVTitleSelector::dialogTitleEncrypted);
    EXPECT_EQ(field->stringValue(), "Ann Lee 🔒");

    // A forced rebuild, the third after the first set and the secret one. It also drops the secret
    // type, so whoever wants the lock back has to call setUser(user, true) again; a refresh from
    // the bus, by contrast, keeps the type.
    field->update();  // back as an ordinary user
    EXPECT_EQ(ann->asks, 3);
    EXPECT_EQ(field->type(), OVNameTextField::User);
    EXPECT_EQ(field->stringValue(), "Ann Lee");

    auto chat = std::make_shared<Chat>(9, "Team");
    field->setChat(chat);
    // Objects are matched by id and not by pointer, so a new object with id 9 is ignored together
    // with its new name.
    field->setChat(std::make_shared<Chat>(9, "Team again"));  // same id: nothing
    EXPECT_EQ(field->stringValue(), "Team");
    EXPECT_EQ(field->user(), nullptr);

    // Every title handed in is told, also when the text did not change.
    told->texts.clear();
    // Each change of the selection hands the title in again, so "Team" is told twice.
    field->setSelected(true);
    field->setSelected(false);
    EXPECT_EQ(told->texts, (std::vector<std::string>{"Team", "Team"}));
}

TEST(OVNameTextField, NameUpdatesFromTheBusRefreshOnlyTheSameObject) {
    auto field = OVNameTextField::make();
    auto ann = std::make_shared<User>(5, "Ann Lee");
    // Shown as a secret chat on purpose, to see that a refresh keeps both the type and the lock.
    field->setUser(ann, true);

    postUserName(std::make_shared<User>(6, "Somebody Else"));
    EXPECT_EQ(field->stringValue(), "Ann Lee 🔒");
    // Another object with the same id: the new title comes from the object in the message, not
    // from the one the field was given.
    postUserName(std::make_shared<User>(5, "Ann Lee-Smith"));
    EXPECT_EQ(field->stringValue(), "Ann Lee-Smith 🔒");
    EXPECT_EQ(field->type(), OVNameTextField::SecretChatUser);

    // A chat title change does not touch a field showing a user.
    Notification::performData(CHAT_UPDATE_TITLE,
                              std::make_shared<UserInfo>(UserInfo{{"chat", OVNameChatPtr(std::make_shared<Chat>(5, "Chat"))}}));
    // The posted chat has id 5, just like the user shown. Ids count only within one kind of
    // object, so equal numbers are not enough for a match.
    EXPECT_EQ(field->stringValue(), "Ann Lee-Smith 🔒");

    auto chatField = OVNameTextField::make();
    chatField->setChat(std::make_shared<Chat>(5, "Old"));
    Notification::performData(CHAT_UPDATE_TITLE,
                              std::make_shared<UserInfo>(UserInfo{{"chat", OVNameChatPtr(std::make_shared<Chat>(5, "New"))}}));
    EXPECT_EQ(chatField->stringValue(), "New");

    auto listField = OVNameTextField::make();
    listField->setBroadcast(std::make_shared<Broadcast>(3, "List"));
    Notification::performData(BROADCAST_UPDATE_TITLE,
                              std::make_shared<UserInfo>(UserInfo{{"broadcast", OVNameBroadcastPtr(std::make_shared<Broadcast>(3, "Renamed"))}}));
    EXPECT_EQ(listField->stringValue(), "Renamed");
    // The same check the other way round: user 3 must not rename broadcast list 3.
    postUserName(std::make_shared<User>(3, "A user"));
    EXPECT_EQ(listField->stringValue(), "Renamed");
}

TEST(OVNameTextField, AReusedFieldForgetsTheEarlierPerson) {
    auto field = OVNameTextField::make();
    auto ann = std::make_shared<User>(5, "Ann Lee");
    field->setUser(ann);
    // Showing a directory user has to clear the earlier user as well. If it stayed, the update for
    // id 5 below would write Ann's name over Bob's.
    field->setLumUser(std::make_shared<DirectoryUser>("Bob Stone (Bobby)"));
    EXPECT_EQ(field->user(), nullptr);
    EXPECT_EQ(field->stringValue(), "Bob Stone (Bobby)");
    postUserName(std::make_shared<User>(5, "Ann Renamed"));
    EXPECT_EQ(field->stringValue(), "Bob Stone (Bobby)");

    // This is the same object as in the first set, but the field has forgotten it since, so the
    // call does not count as a repeat. The object still says "Ann Lee", because the renaming was
    // posted with another one.
    field->setUser(ann);  // showing Ann again rebuilds and forgets the directory user
    EXPECT_EQ(field->stringValue(), "Ann Lee");
    EXPECT_EQ(field->lumUser(), nullptr);

    // A plain name has no object behind it, so later updates find nothing to match. It gets the
    // standard name colour and font.
    field->setName("Carol");
    EXPECT_EQ(field->user(), nullptr);
    postUserName(std::make_shared<User>(5, "Ann Renamed"));
    EXPECT_EQ(field->stringValue(), "Carol");
    EXPECT_EQ(colorAt(*field, 0), OVNameTextField::nameBlue());
    EXPECT_EQ(field->attributedStringValue().styleAt(0).font, plat::Font::named("Helvetica", 14));
}

TEST(OVNameTextField, SelectedLookSwitchesTheSharedTitleInPlace) {
    auto field = OVNameTextField::make();
    auto title = OVNameTextField::nameTitle("Dana");
    // "Dana" takes indexes 0 to 3 and the space 4, so the tick checked below is at 5.
    title->appendString(std::string(" ✓"), Color::rgb255(1, 2, 3));  // no counterpart: stays
    field->showTitle(title);
    field->setSelected(true);
    // Because the field changes the title it was given, anyone else holding the same title sees
    // the selected colours too.
    EXPECT_TRUE(title->isSelected());  // the very object, not a copy
    EXPECT_EQ(colorAt(*field, 0), Color::rgb255(255, 255, 255));
    EXPECT_EQ(colorAt(*field, 5), Color::rgb255(1, 2, 3));
    field->setSelected(false);
    EXPECT_EQ(colorAt(*field, 0), OVNameTextField::nameBlue());
}

TEST(OVNameTextField, OnlyTheFirstMatchIsHighlightedAcrossScripts) {
    struct Case {
        const char* name;
        const char* title;
        const char* search;
        int64_t at, length;
    };
    // Positions count UTF-16 units, in which a Cyrillic letter is one, so "МАР" has length 3
    // although it takes six bytes in UTF-8. In the last case the match covers units 4 to 7, and
    // the "ov" of "Ivanov" stays black.
    const Case cases[] = {
        {"latin search, cyrillic name, twice", "Борис Борис", "boris", 0, 5},
        {"cyrillic search, same script, any case", "Мария Мария", "МАР", 0, 3},
        {"cyrillic search finds the latin name", "Ivan Ivan", "иван", 0, 4},
        {"latin search, second word", "Lee Ivanov Ivan", "ivan", 4, 4},
    };
    for (const auto& c : cases) {
        auto field = OVNameTextField::make();
        // The search text is set first, so the title is highlighted as it is shown.
        field->setSelectText(std::string(c.search));
        auto title = std::make_shared<OVMutableAttributedString>();
        title->appendString(std::string(c.title), Color::black());
        field->showTitle(title);
        const std::u16string text = field->attributedStringValue().text();
        // Each unit is checked, not just the match, so a second highlighted word or one letter too
        // many would fail.
        for (int64_t i = 0; i < int64_t(text.size()); ++i) {
            const bool inMatch = i >= c.at && i < c.at + c.length;
            EXPECT_EQ(colorAt(*field, i), inMatch ? OVNameTextField::nameBlue() : Color::black())
                << c.name << " at " << i;
        }
        // The kept title is the unhighlighted one.
        EXPECT_EQ(title->styleAt(c.at).foregroundColor, Color::black()) << c.name;
    }

    auto field = OVNameTextField::make();
    field->setSelectText(std::string("an"));
    // Selection and search together: the match at 0 and 1 gets its own highlight colour, while the
    // rest, from index 2 on, is the plain white of a selected name.
    field->setSelected(true);
    field->setName("Anna Ann");
    EXPECT_EQ(colorAt(*field, 0), OVNameTextField::highlightWhite());
    EXPECT_EQ(colorAt(*field, 2), Color::rgb255(255, 255, 255));
    EXPECT_EQ(colorAt(*field, 5), Color::rgb255(255, 255, 255));  // the second "An" stays
}
