// The number row: typed and chosen countries, pasted numbers split into code
// and number, regrouping, the focus rules, the key commands, and the
// controller's checks. Runs on the bundled country table.

#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "account/common/LocalizedText.h"
#include "account/countries/_ountriesManager.h"
#include "account/signup/LoginCountrySelectorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "uikit/views/OVView.h"

using namespace lumoro;
using accounttest::settle;

namespace {

struct SelectorHost : accounttest::Host {
    std::shared_ptr<LoginCountrySelectorView> view;
    std::shared_ptr<accounttest::RecordingController> controller = std::make_shared<accounttest::RecordingController>();

    explicit SelectorHost(const char* locale = "C") {
        setenv("LC_ALL", locale, 1);
        view = OVView::make<LoginCountrySelectorView>(plat::Rect(20, 100, 436, 90));
        unsetenv("LC_ALL");
        view->setLoginController(controller);
        add(view);
        settle();
    }
    SignUpTextField& code() { return *view->countryCodeTextField(); }
    SignUpTextField& number() { return *view->numberTextField(); }
    bool editing(SignUpTextField& field) { return field.currentEditor() != nullptr; }
    std::string country() { return view->selectedCountry() ? view->selectedCountry()->shortCountryName : "(none)"; }
    void typeInto(SignUpTextField& field, const std::string& text) {
        ASSERT_TRUE(focus(&field));
        type(text);
        settle();
    }
    void chooseInMenu(const std::string& fullName) {
        view->popupButton()->open();
        auto shown = plat::ShownMenu::last();
        ASSERT_TRUE(shown);
        int index = shown->menu->indexOfItem(shown->menu->itemWithTitle(fullName));
        ASSERT_GE(index, 0);
        ASSERT_TRUE(plat::ShownMenu::choose(index));
        settle();
    }
};

}  // namespace

TEST(CountrySelector, StartsEmptyWithTheFocusInTheNumber) {
    SelectorHost host;
    EXPECT_EQ(host.view->selectedCountry(), nullptr);
    EXPECT_TRUE(host.editing(host.number()));
    // The empty code keeps the width of "+" and shows its placeholder; the
    // number starts 130 points plus that width from the left edge.
    EXPECT_EQ(host.code().stringValue(), "");
    double plusWidth = host.code().frame().width();
    EXPECT_GT(plusWidth, 0);
    EXPECT_EQ(host.code().frame().origin, (plat::Point{114, 16}));
    EXPECT_EQ(host.number().frame(), (plat::Rect{plusWidth + 130, 15, 200, host.code().frame().height()}));
    EXPECT_TRUE(host.view->editTextButton()->isHidden());
    EXPECT_EQ(host.view->popupButton()->menu()->itemCount(),
              int(_ountriesManager::sharedManager().countries().size()));
}

TEST(CountrySelector, LocaleRegionChoosesTheFirstCountry) {
    SelectorHost host("de_DE.UTF-8");
    EXPECT_EQ(host.country(), "Germany");
    EXPECT_EQ(host.code().stringValue(), "+49");
    EXPECT_EQ(host.view->popupButton()->selectedItem()->title(), "Germany +49");
    EXPECT_TRUE(host.editing(host.number()));
}

TEST(CountrySelector, TypedCodeSelectsItsCountryAndMovesOn) {
    SelectorHost host;
    host.typeInto(host.code(), "3");
    EXPECT_EQ(host.view->selectedCountry(), nullptr);
    EXPECT_TRUE(host.editing(host.code()));
    host.type("3");
    settle();
    EXPECT_EQ(host.code().stringValue(), "+33");
    EXPECT_EQ(host.country(), "France");
    EXPECT_TRUE(host.editing(host.number()));
    EXPECT_EQ(host.view->popupButton()->selectedItem()->title(), "France +33");
}

TEST(CountrySelector, ChosenCountryKeepsItsSharedCode) {
    SelectorHost host;
    host.chooseInMenu("Canada +1");
    EXPECT_EQ(host.country(), "Canada");
    EXPECT_EQ(host.code().stringValue(), "+1");
    EXPECT_TRUE(host.editing(host.number()));
    // Deleting the 1 clears the choice; typing it again names the United States.
    ASSERT_TRUE(host.focus(&host.code()));
    host.command("deleteBackward:");
    settle();
    EXPECT_EQ(host.view->selectedCountry(), nullptr);
    host.type("1");
    settle();
    EXPECT_EQ(host.country(), "United States");
}

TEST(CountrySelector, PastedNumbersAreSplitIntoCodeAndNumber) {
    {
        SelectorHost host;  // ten digits beginning with 49 into the code field
        host.number().setStringValue(std::string("777"));
        ASSERT_TRUE(host.focus(&host.code()));
        host.paste("4915123456");
        settle();
        EXPECT_EQ(host.code().stringValue(), "+49");
        EXPECT_EQ(host.country(), "Germany");
        EXPECT_EQ(host.number().stringValue(), "1512 3456");
        EXPECT_TRUE(host.editing(host.number()));
    }
    {
        SelectorHost host;  // a full international number into the number field
        ASSERT_TRUE(host.focus(&host.number()));
        host.paste("+4915123456789");
        settle();
        EXPECT_EQ(host.code().stringValue(), "+49");
        EXPECT_EQ(host.country(), "Germany");
        EXPECT_EQ(host.number().stringValue(), "1512 3456789");
        EXPECT_EQ(host.view->phoneNumber(), "+491512 3456789");
    }
    {
        SelectorHost host;  // no prefix of 1 to 3 digits names a country
        ASSERT_TRUE(host.focus(&host.code()));
        host.paste("0000123");
        settle();
        EXPECT_EQ(host.code().stringValue(), "+0000");
        EXPECT_EQ(host.view->selectedCountry(), nullptr);
    }
}

TEST(CountrySelector, NumberIsRegroupedAndCutToFifteenDigits) {
    SelectorHost host;
    host.chooseInMenu("United States +1");
    ASSERT_TRUE(host.focus(&host.number()));
    host.type("6505551234");
    settle();
    EXPECT_EQ(host.number().stringValue(), "650-555-1234");
    host.number().setStringValue(std::string());
    host.type("1234567890123456");
    settle();
    EXPECT_EQ(host.number().stringValue(), "123456789012345");
    // An opening parenthesis without its closing one loses the digit before it.
    host.number().setStringValue(std::string());
    host.type("(650");
    settle();
    EXPECT_EQ(host.number().stringValue(), "65");
}

TEST(CountrySelector, BadPastesAreCleanedOrRefusedSilently) {
    struct Case {
        const char* pasted;
        const char* code;
        const char* number;
        const char* country;
    };
    std::string twoHundred(200, '7');
    for (Case c : {Case{"+49 151 23abc456", "+49", "1512 3456", "Germany"},
                   Case{"\xF0\x9F\x98\x80" "33 61 23", "+33", "6 12 3", "France"},
                   Case{twoHundred.c_str(), "+7", "777777777777777", "Russia"},
                   Case{"+999 123 4567", "+9991", "", "(none)"}}) {
        SCOPED_TRACE(c.pasted);
        SelectorHost host;
        ASSERT_TRUE(host.focus(&host.code()));
        host.paste(c.pasted);
        settle();
        EXPECT_EQ(host.code().stringValue(), c.code);
        EXPECT_EQ(host.country(), c.country);
        if (*c.number) EXPECT_EQ(host.number().stringValue(), c.number);
        EXPECT_EQ(host.controller->getSMSCodeCalls, 0);
    }
}

TEST(CountrySelector, KeyCommandsMoveTheFocusAndAskForTheCode) {
    SelectorHost host;
    host.chooseInMenu("Germany +49");
    // Enter in the number field asks for the code, even for an empty number.
    ASSERT_TRUE(host.focus(&host.number()));
    EXPECT_TRUE(host.command("insertNewline:"));
    EXPECT_EQ(host.controller->getSMSCodeCalls, 1);
    // Left at the start of the number goes to the end of the code.
    host.command("moveLeft:");
    settle();
    EXPECT_TRUE(host.editing(host.code()));
    EXPECT_EQ(host.editor()->selectedRange().location, 3);
    // Right at the end of the code goes to the start of the number.
    host.type("");
    host.number().setStringValue(std::string("151"));
    host.command("moveRight:");
    settle();
    EXPECT_TRUE(host.editing(host.number()));
    EXPECT_EQ(host.editor()->selectedRange().location, 0);
    // Delete at the start of the number goes back too; Enter in the code moves on.
    host.command("deleteBackward:");
    settle();
    EXPECT_TRUE(host.editing(host.code()));
    EXPECT_TRUE(host.command("insertNewline:"));
    settle();
    EXPECT_TRUE(host.editing(host.number()));
    EXPECT_EQ(host.controller->getSMSCodeCalls, 1);
    // Tab goes to the other field; Up opens the country menu.
    host.command("insertTab:");
    EXPECT_TRUE(host.editing(host.code()));
    plat::ShownMenu::clear();
    host.command("moveUp:");
    settle();
    ASSERT_TRUE(plat::ShownMenu::last());
    EXPECT_TRUE(plat::Menu::isContextMenuShowing());
    plat::ShownMenu::dismiss();
}

TEST(CountrySelector, ValidityAndPhoneNumber) {
    SelectorHost host;
    EXPECT_FALSE(host.view->isValidPhoneNumber());
    host.number().setStringValue(std::string("151"));
    EXPECT_FALSE(host.view->isValidPhoneNumber());  // a number without a country
    host.number().setStringValue(std::string());
    host.code().setStringValue(std::string("+42"));
    EXPECT_TRUE(host.view->isValidPhoneNumber());
    host.chooseInMenu("Germany +49");
    host.number().setStringValue(std::string("1"));
    EXPECT_TRUE(host.view->isValidPhoneNumber());
    EXPECT_EQ(host.view->phoneNumber(), "+491");
}

TEST(CountrySelector, ShakeBlockingAndEditButton) {
    SelectorHost host;
    unsigned long beeps = plat::beepCount();
    host.view->performShake();
    EXPECT_EQ(plat::beepCount(), beeps + 1);
    ASSERT_TRUE(uitest::pumpUntil([&] { return !host.code().wantsLayer() && !host.number().wantsLayer(); }));
    EXPECT_TRUE(host.editing(host.code()));  // no country chosen

    host.chooseInMenu("Germany +49");
    host.view->performBlocking(true);
    EXPECT_FALSE(host.code().isEnabled());
    EXPECT_FALSE(host.number().isEnabled());
    EXPECT_FALSE(host.view->popupButton()->isEnabled());
    EXPECT_EQ(host.number().textColor(), plat::Color::rgb255(136, 136, 136));
    host.view->performBlocking(false);
    settle();
    EXPECT_TRUE(host.number().isEnabled());
    EXPECT_EQ(host.number().textColor(), plat::Color::black());
    EXPECT_TRUE(host.editing(host.number()));

    auto& button = *host.view->editTextButton();
    host.view->showEditButton(false);  // hidden already: nothing to animate
    EXPECT_TRUE(button.isHidden());
    EXPECT_TRUE(!button.layer() || button.layer()->animationKeys().empty());
    host.view->showEditButton(true);
    EXPECT_EQ(button.layer()->animationKeys(), std::vector<std::string>{"opacity"});
    ASSERT_TRUE(uitest::pumpUntil([&] { return button.layer() == nullptr || button.layer()->animationKeys().empty(); }));
    settle();
    EXPECT_FALSE(button.isHidden());
    host.view->showEditButton(true);  // shown already
    EXPECT_TRUE(!button.layer() || button.layer()->animationKeys().empty());
    // The button leads back to editing the number.
    button.tapBlock()();
    EXPECT_EQ(host.controller->backEditCalls, 1);
    EXPECT_FLOAT_EQ(host.controller->lastBackEditDuration, 0.08f);
    host.view->showEditButton(false);
    ASSERT_TRUE(uitest::pumpUntil([&] { return button.isHidden(); }));
}
