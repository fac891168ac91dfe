// The add-contact form: the phone field's cutting and formatting, the red
// marks and the one beep of a form without first name or phone, the marks
// going as the field is typed into, an add that locks the button until
// the importer's one answer, which unlocks it and shows its result; and
// the own card's export of its import link to the clipboard.

#include <gtest/gtest.h>

#include <algorithm>

#include "directory/ui/AddContactViewController.h"
#include "directory/ui/UserCardViewController.h"
#include "directory/ui/UserInfoview.h"
#include "foundation/FileUtilsHost.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "uikit/menus/OVPopover.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/controls/OVTextButton.h"

namespace {

using namespace lumoro;

// Drives the add-contact form and the own card directly, without a real importer or alert window.
// Text goes in through type(), the outline colours below tell whether a field is marked as faulty,
// and alerts land in a recorder installed for the length of each test. The importer is a lambda
// which keeps the answer function it is handed, so a test decides when the reply comes and can
// look at the locked state in between. The card test goes on to read the general pasteboard after
// each export.
const plat::Color kRed = plat::Color::rgb255(0xDD, 0x11, 0x11);
const plat::Color kBlue = plat::Color::rgb255(0x1D, 0x80, 0xCC);
const plat::Color kGrey = plat::Color::rgb255(0xDE, 0xDE, 0xDE);

class AlertRecorder : public FileUtilsHost {
public:
    // Only the title is kept; the message text is not compared by these tests.
    void alert(const std::string& title, const std::string&) override { titles.push_back(title); }
    std::vector<std::string> titles;
};

class AddContactFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host is installed globally, so it must be taken out again in TearDown; otherwise
        // later tests would go on alerting into this recorder.
        FileUtilsHost::install(alerts);
        form = OVView::make<AddContactView>(plat::Rect{0, 0, 300, 200});
        form->setFinished([this] { ++finished; });
    }
    void TearDown() override { FileUtilsHost::install(nullptr); }
    void type(OwnProfileField& field, const std::string& text) {
        // The text is set before the change handler runs, because the handler cuts, formats and
        // unmarks according to what the field then holds.
        field.setStringValue(text);
        field.textDidChange();
    }
    static size_t digitsIn(const std::string& text) {
        return std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
    // The focused colour comes first, the unfocused one second. An outline that was never set
    // reads as a default colour, so the comparison can still be made.
    static std::pair<plat::Color, plat::Color> colours(const OwnProfileField& field) {
        return {field.focusedOutlineColor().value_or(plat::Color()), field.unfocusedOutlineColor().value_or(plat::Color())};
    }

    std::shared_ptr<AlertRecorder> alerts = std::make_shared<AlertRecorder>();
    std::shared_ptr<AddContactView> form;
    int finished = 0;
};

TEST_F(AddContactFormTest, ThePhoneFieldCutsAndFormatsWhatIsTyped) {
    struct Case {
        // One typed text and the digits which must be left of it, in order, once the field has cut
        // and formatted it.
        const char* typed;
        std::string digits;
    };
    const Case cases[] = {
        {"(555 ", "55"},                          // an unclosed "(" takes the digit before the blank
        {"12345678901234567890", "123456789012345"},  // 20 digits keep 15
        {"+", ""},                                 // "+" alone empties
        {"abc", ""},                               // pasted letters go
        {"+1 (650) 253-0000", "16502530000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(*form->phoneNumber(), c.typed);
        const std::string shown = form->phoneNumber()->stringValue();
        std::string digits;
        // Brackets, blanks and dashes are dropped before comparing, so the cases fix which digits
        // survive but not how they are grouped.
        for (char ch : shown)
            if (ch >= '0' && ch <= '9') digits += ch;
        EXPECT_EQ(digits, c.digits) << shown;
        // Without digits the field must be truly empty: a leftover "+" would pass the digit
        // comparison above.
        if (c.digits.empty()) EXPECT_EQ(shown, "");
    }
    // A much longer input ties the cut to the form's own constant, where the table above has the
    // 15 written out.
    type(*form->phoneNumber(), std::string(200, '7'));
    EXPECT_EQ(digitsIn(form->phoneNumber()->stringValue()), AddContactView::kMostPhoneDigits);
}

TEST_F(AddContactFormTest, NoFirstNameAndNoPhoneTurnBothRedWithOneBeepAndTypingRestoresTheField) {
    // The beep counter keeps running between tests, so only its difference is compared.
    const unsigned long beeps = plat::beepCount();
    bool imported = false;
    form->setImporter([&](const std::string&, const std::string&, const std::string&, std::function<void(bool)>) {
        imported = true;
    });
    form->actionAddContact();
    // Two fields are at fault, yet the form beeps once and not once per field.
    EXPECT_EQ(plat::beepCount(), beeps + 1);
    EXPECT_EQ(colours(*form->firstName()), std::make_pair(kRed, kRed));
    EXPECT_EQ(colours(*form->phoneNumber()), std::make_pair(kRed, kRed));
    EXPECT_EQ(colours(*form->lastName()), std::make_pair(kBlue, kGrey)) << "a last name may be empty";
    EXPECT_FALSE(imported);

    type(*form->firstName(), "A");
    EXPECT_EQ(colours(*form->firstName()), std::make_pair(kBlue, kGrey));
    EXPECT_EQ(colours(*form->phoneNumber()), std::make_pair(kRed, kRed)) << "only the typed field";
    // Clearing removes the red mark from a phone field that was never typed into, as well as the
    // text of the first name.
    form->clear();
    EXPECT_EQ(colours(*form->phoneNumber()), std::make_pair(kBlue, kGrey));
    EXPECT_EQ(form->firstName()->stringValue(), "");
}

TEST_F(AddContactFormTest, AnAddLocksTheButtonUntilItsOneAnswerAndShowsTheResult) {
    // The answers are stored and not called, which holds the import open for as long as the test
    // needs it.
    std::vector<std::function<void(bool)>> answers;
    std::vector<std::string> asked;
    form->setImporter([&](const std::string& first, const std::string& last, const std::string& phone,
                          std::function<void(bool)> answer) {
        asked.push_back(first + "|" + last + "|" + phone);
        answers.push_back(std::move(answer));
    });
    type(*form->firstName(), "Ann");
    type(*form->phoneNumber(), "5551234");
    // The importer gets the phone as the field shows it, formatting included, so the expected
    // value is read back from the field and not written as "5551234".
    const std::string phone = form->phoneNumber()->stringValue();
    form->actionAddContact();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Ann||" + phone) << "no last name is no error";
    EXPECT_TRUE(form->isImporting());
    EXPECT_TRUE(form->addButton()->disable());
    form->actionAddContact();
    EXPECT_EQ(asked.size(), 1u) << "a locked button asks nothing more";

    // A failed import unlocks the button and shows one alert; the finished callback stays
    // uncalled.
    answers[0](false);
    EXPECT_FALSE(form->isImporting());
    EXPECT_FALSE(form->addButton()->disable());
    EXPECT_EQ(alerts->titles, std::vector<std::string>{LocalizedStringTable::lookup("AddContact.NotRegistredTitle")});
    // The same function is called a second time, now with success. It must be ignored, or a late
    // duplicate would close a form whose import had failed.
    answers[0](true);
    EXPECT_EQ(finished, 0) << "an answer counts once";

    // The fields still hold their text after the failure, so this add passes the check and asks
    // again, with an answer function of its own at index 1.
    form->actionAddContact();
    ASSERT_EQ(answers.size(), 2u);
    answers[1](true);
    EXPECT_EQ(finished, 1);
    // Still the one alert from the failed attempt: success reports through the finished callback
    // alone.
    EXPECT_EQ(alerts->titles.size(), 1u);
}

TEST_F(AddContactFormTest, WithoutAnImporterTheContactsManagerAnswersAtOnceAndTheButtonUnlocks) {
    type(*form->firstName(), "Ann");
    type(*form->phoneNumber(), "5551234");
    form->actionAddContact();
    // No importer was set, so the reply comes from elsewhere and may need the event loop to run
    // before the form unlocks.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !form->isImporting(); }));
    EXPECT_FALSE(form->addButton()->disable());
    EXPECT_EQ(alerts->titles, std::vector<std::string>{LocalizedStringTable::lookup("AddContact.NotRegistredTitle")});
}

}  // namespace

// ---- The own card ----

namespace {

TEST(UserCardTest, TheExportPutsTheImportLinkOfTheCardOnTheClipboardAndClosesThePopover) {
    auto card = lumoro::OVViewController::make<lumoro::UserCardViewController>(plat::Rect{0, 0, 350, 150});
    (void)card->view();
    EXPECT_TRUE(card->button()->disabled()) << "no card text yet";
    // Called directly, the action runs although the button is disabled; with no card text the link
    // simply ends after the equals sign.
    card->actionExportCard();
    EXPECT_EQ(plat::Pasteboard::general().string(), std::optional<std::string>("sorvanta://import?card="));

    card->setExportCard("abc");
    EXPECT_FALSE(card->button()->disabled());
    EXPECT_FALSE(card->textField()->isHidden());
    // The export closes the popover the card is shown in, so the card needs a real one, and its
    // anchor must sit in a window before it is shown.
    auto popover = lumoro::OVPopover::make(card);
    auto anchor = std::make_shared<plat::View>(plat::Rect{0, 0, 20, 20});
    plat::Window window({0, 0, 200, 200});
    window.contentView()->addSubview(anchor);
    window.makeKeyAndOrderFront();
    popover->showRelativeToView(*anchor);
    ASSERT_TRUE(popover->isShown());
    card->actionExportCard();
    EXPECT_EQ(plat::Pasteboard::general().string(), std::optional<std::string>("sorvanta://import?card=abc"));
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(card->descTextField()->stringValue(), lumoro::LocalizedStringTable::lookup("UserCard.ExportDesc"));
}

}  // namespace
