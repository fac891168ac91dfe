// The dial pad's views, its keys and tones, and the number field's filter.

#include "calls/DialpadView.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "CallScreenSupport.h"
#include "FocusableTextButton.h"
#include "KeypadKeys.h"
#include "calls/DialpadNumber.h"
#include "calls/KeypadNumberField.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

using callscreen::image;
using callscreen::localized;
using plat::Rect;
using State = OVImageButton::State;

namespace {

constexpr unsigned kFlexibleLeft = plat::Autoresizing::MinXMargin;
const plat::Color kBlue = plat::Color::rgb255(29, 128, 204);
const plat::Color kLightGrey = plat::Color::rgb255(222, 222, 222);


// The table follows the order of the tags, so kFirstKeyTag + 10 gives "0", and the tags from first
// to last must cover exactly these twelve entries. A tag outside the range gives nullptr, which
// callers have to check before using the text.
const char* keyTextForTag(long tag) {
    static const char* const kTexts[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
    if (tag < DialpadView::kFirstKeyTag || tag > DialpadView::kLastKeyTag) return nullptr;
    return kTexts[tag - DialpadView::kFirstKeyTag];
}

// The call buttons' titles share one font: 12 points, or smaller where one
// of them would not keep this much room on each side within its button.
constexpr double kTitleSideRoom = 4;
constexpr double kSmallestTitleSize = 9;

// Shrinks in half-point steps until the widest title fits. A button 80 points wide leaves 80 - 2 *
// 4 = 72 points for its title. The loop stops at kSmallestTitleSize without measuring it, so a
// very long title may still be wider than that room.
plat::Font callButtonFont(const std::vector<std::string>& titles, double buttonWidth) {
    double size = 12;
    auto fits = [&](double points) {
        const plat::Font font = plat::Font::named("HelveticaNeue", points);
        for (const auto& title : titles)
            if (font.sizeOfText(title).width > buttonWidth - 2 * kTitleSideRoom) return false;
        return true;
    };
    while (size - 0.5 >= kSmallestTitleSize && !fits(size)) size -= 0.5;
    return plat::Font::named("HelveticaNeue", size);
}

// A call button: the separating line along the row's top edge is part of each button.
class DialpadCallButton : public callscreen::FocusableTextButton {
public:
    using FocusableTextButton::FocusableTextButton;
    void drawRect(const plat::Rect& dirty) override {
        // The base class draws first, or its background would cover the line. Each button draws
        // the line over its full width, so the pieces join across the row.
        FocusableTextButton::drawRect(dirty);
        if (plat::GraphicsContext* context = plat::GraphicsContext::current())
            context->fillRect(Rect(0, 46, bounds().size.width, 1), plat::Color::rgb255(228, 228, 228));
    }
};

// The territory of a locale name such as "en_US.UTF-8": "US".
std::string territoryOf(const char* locale) {
    if (!locale) return {};
    std::string name = locale;
    const size_t underscore = name.find('_');
    if (underscore == std::string::npos) return {};
    // In "en_US.UTF-8" the underscore is at 2 and the dot at 5, so 5 - 2 - 1 = 2 characters are
    // taken. With no "." or "@", npos makes the length huge and substr stops at the end of the
    // name.
    return name.substr(underscore + 1, name.find_first_of(".@", underscore) - underscore - 1);
}

// The locale's territory, upper case as the locale writes it; empty when none is set.
std::string localeTerritory() {
    // The first variable that is set and not empty decides, even if it names no territory:
    // LC_ALL=C gives an empty result although LANG may be en_US.UTF-8.
    for (const char* variable : {"LC_ALL", "LC_TELEPHONE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return territoryOf(value);
    }
    return {};
}

}  // namespace

std::function<std::string(const std::string&)> dialpadFormatterForLocale() {
    const std::string territory = localeTerritory();
    // An unknown territory is treated as North American, in line with dialpadCountry, which
    // answers "us" then. Elsewhere the digits are shown ungrouped.
    if (territory.empty() || territory == "US" || territory == "CA") return formatNorthAmericanNumber;
    return [](const std::string& digits) { return digits; };
}

std::string dialpadCountry() {
    std::string territory = localeTerritory();
    if (territory.empty()) return "us";
    std::transform(territory.begin(), territory.end(), territory.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return territory;
}

std::function<std::string(const std::string&)> dialpadFormatterForPattern(const std::optional<std::string>& pattern) {
    if (!pattern || pattern->empty()) return [](const std::string& digits) { return digits; };
    // The pattern is copied into the formatter, which may be called long after the argument is
    // gone.
    return [pattern = *pattern](const std::string& digits) { return formatWithPattern(digits, pattern); };
}

// Fills in standard links where the caller gave none; prepareTone and playTone use the engine
// without a null check and rely on this. The subviews wait for initialize, because their handlers
// need self(), which does not work during construction.
DialpadView::DialpadView(plat::Rect frame, CallScreenContext context, CallScreenLinks links, DialpadLinks dialpad)
    : OVView(frame), context_(context), links_(std::move(links)), dialpad_(std::move(dialpad)) {
    if (!links_.engine) links_.engine = CallScreenEngine::standard();
    if (!dialpad_.formatter) dialpad_.formatter = dialpadFormatterForLocale();
    if (!dialpad_.environment) dialpad_.environment = CallWindowEnvironment::standard();
}

std::shared_ptr<DialpadView> DialpadView::self() {
    return std::static_pointer_cast<DialpadView>(shared_from_this());
}

// Needs a view already owned by a shared_ptr, and should run once: the builders add subviews and
// append to callButtons_ and keys_, so a second run would double them.
void DialpadView::initialize() {
    setBackgroundColor(plat::Color::white(1));
    buildField();
    buildCallButtons();
    buildKeys();
    prepareTone();
}

void DialpadView::buildField() {
    const double width = frame().size.width;
    phoneNumber_ = std::make_shared<KeypadNumberField>(Rect(kMargin, kMargin + 344, width - 2 * kMargin, kFieldHeight));
    phoneNumber_->setPlaceholderTitle(localized("Call Anyone"));
    phoneNumber_->useKeypadLook();
    phoneNumber_->setActiveFieldColor(kBlue);
    phoneNumber_->setInactiveFieldColor(kLightGrey);
    // The field belongs to this view, so its handlers hold weak pointers; strong ones would keep
    // the pad alive through its own child.
    std::weak_ptr<DialpadView> weak = self();
    phoneNumber_->setChangeHandler([weak] {
        if (auto me = weak.lock()) me->controlTextDidChange();
    });
    // Return in the field places the voice call, as the pad's first button does.
    phoneNumber_->setAction([weak] {
        if (auto me = weak.lock()) me->actionVoiceCall();
    });
    addSubview(phoneNumber_);

    // Above the field, in the pad's top margin.
    failureTextField_ = callscreen::label();
    failureTextField_->setFrame(Rect(kMargin, kMargin + 344 + kFieldHeight + 1, width - 2 * kMargin, 15));
    failureTextField_->setFont(plat::Font::named("HelveticaNeue", 11));
    failureTextField_->setTextColor(plat::Color::rgb255(204, 51, 51));
    addSubview(failureTextField_);
}

void DialpadView::buildCallButtons() {
    const double width = frame().size.width;
    struct CallButton {
        const char* title;
        void (DialpadView::*action)();
    };
    const CallButton buttons[] = {{"Voice Call", &DialpadView::actionVoiceCall},
                                  {"Video Call", &DialpadView::actionVideoCall},
                                  {"Monitor Call", &DialpadView::actionMonitorCall},
                                  {"Desktop Share", &DialpadView::actionDesktopShare}};
    // All titles are measured before the first button is made, because the longest one sets the
    // font for the whole row.
    std::vector<std::string> titles;
    for (const CallButton& button : buttons) titles.push_back(localized(button.title));
    const plat::Font titleFont = callButtonFont(titles, width / 4);
    std::weak_ptr<DialpadView> weak = self();
    for (size_t i = 0; i < std::size(buttons); ++i) {
        auto button = OVView::make<DialpadCallButton>(Rect(double(i) * width / 4, 0, width / 4, kCallButtonHeight));
        button->setText(titles[i]);
        button->setTextFont(titleFont);
        button->setBgColor(plat::Color::rgb255(253, 253, 253));
        button->setBackgroundColor(plat::Color::rgb255(253, 253, 253));
        button->setTextOffset({0, 0});
        button->setTextColor(kBlue, 0);
        button->setTextColor(plat::Color::rgb255(70, 127, 176), 1);
        button->setTextColor(plat::Color::rgb255(46, 97, 140), 2);
        button->setAutoresizingMask(kFlexibleLeft);
        button->setAutoresizesSubviews(true);
        // The member pointer is copied into the handler, since the local buttons array is gone by
        // the time a button is pressed.
        auto action = buttons[i].action;
        button->setTarget(buttonTarget_, [weak, action] {
            if (auto me = weak.lock()) ((*me).*action)();
        });
        button->setNeedsDisplay(true);
        addSubview(button);
        callButtons_.push_back(button);
    }
}

void DialpadView::buildKeys() {
    const double width = frame().size.width;
    // Columns are kMargin apart, while rows leave 2 * kMargin / 3 + 6 between keys. With a width
    // of 300 and a margin of 15, for example, side is 210 / 3 = 70 and rowStep 240 / 3 + 6 = 86,
    // so the columns start at 40, 125 and 210, and the rows have gaps of 16.
    const double side = (width - 6 * kMargin) / 3;
    const double rowStep = (width - 4 * kMargin) / 3 + 6;
    std::weak_ptr<DialpadView> weak = self();
    for (const KeypadKey& padKey : kKeypadKeys) {
        auto key = OVView::make<OVImageButton>(
            Rect(kMargin + 25 + padKey.column * (side + kMargin), 55 + padKey.row * rowStep, side, side));
        key->setTag(padKey.tag);
        key->setAutoresizingMask(kFlexibleLeft);
        key->setBackgroundImage(image(padKey.image), State::Normal);
        // One picture serves the four states below, so an image named in kKeypadKeys needs a
        // partner with the "_pressed" suffix.
        const std::string pressed = std::string(padKey.image) + "_pressed";
        for (State state : {State::Pressed, State::Selected, State::Hover, State::SelectedHover})
            key->setBackgroundImage(image(pressed), state);
        key->addPressHandler([weak](OVImageButton& sender) {
            if (auto me = weak.lock()) me->doHitKeyBoard(sender);
        });
        addSubview(key);
        keys_.push_back(key);
    }
}

// Returns nullptr for text that is on no key, and for any text before buildKeys has filled keys_.
std::shared_ptr<OVImageButton> DialpadView::keyWithText(const std::string& text) const {
    for (const auto& key : keys_)
        if (const char* keyText = keyTextForTag(key->tag()); keyText && text == keyText) return key;
    return nullptr;
}

// ---- Keys and tones ----------------------------------------------------------------------

void DialpadView::doHitKeyBoard(const OVImageButton& key) {
    // The tag alone identifies the key, so a button with a foreign tag is ignored before anything
    // is typed, sounded or sent.
    const char* text = keyTextForTag(key.tag());
    if (!text) return;
    // Set directly: the filter does not run, so "*" and "#" stay until the next typed edit.
    phoneNumber_->setStringValue(phoneNumber_->stringValue() + text);
    playTone(text);
    // The digit goes out under the call ID last stored by the placed or retried hook, so keys
    // pressed during a call reach that call.
    if (context_.telephony) context_.telephony->dialdtmf(text, mCallId_);
}

void DialpadView::prepareTone() {
    const std::filesystem::path folder = plat::bundle::resourcesFolder();
    std::vector<std::string> files;
    for (const char* key : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "#", "*"}) {
        const std::string file = std::string("dtmf_") + key + ".wav";
        std::error_code error;
        // The error_code overload reports a path that can't be read as false instead of throwing,
        // so one bad file does not stop the pad from being built.
        if (!std::filesystem::is_regular_file(folder / file, error)) {
            // The key then sounds nothing.
            LUM_LOG_WARN("Key tone %s is missing from the resources", file.c_str());
            continue;
        }
        // Only tones found on disk are entered, which lets playTone stay silent for the others.
        // The value is the bare file name, the same one given to loadKeypadTones, and
        // playKeypadTone is called with it later.
        mToneDictionary_[key] = file;
        files.push_back(file);
    }
    links_.engine->loadKeypadTones(folder.string(), files);
}

void DialpadView::playTone(const std::string& key) {
    auto found = mToneDictionary_.find(key);
    if (found != mToneDictionary_.end()) links_.engine->playKeypadTone(found->second);
}

// ---- Field --------------------------------------------------------------------------------------

void DialpadView::clear() {
    phoneNumber_->setActiveFieldColor(kBlue);
    phoneNumber_->setInactiveFieldColor(kLightGrey);
    phoneNumber_->setStringValue("");
}

bool DialpadView::becomeFirstResponder() {
    plat::Window* window = phoneNumber_->window();
    // Inside a window the focus has to change through the window, which also makes the previous
    // responder give it up. A field not yet in a window is asked directly.
    return window ? window->makeFirstResponder(phoneNumber_.get()) : phoneNumber_->becomeFirstResponder();
}

void DialpadView::controlTextDidChange() {
    phoneNumber_->setActiveFieldColor(kBlue);
    phoneNumber_->setInactiveFieldColor(kLightGrey);
    // The text is kept as typed, because the filter overwrites the field and the check for letters
    // needs the original.
    const std::string typed = phoneNumber_->stringValue();
    LUM_LOG_INFO("Dial pad text: %s", typed.c_str());
    // Setting the field from code does not run the change handler again, so this does not recurse.
    // Typing "21a2" leaves the digits "212" for the formatter.
    phoneNumber_->setStringValue(filterDialpadText(typed, dialpad_.formatter));
    // Only digits stay in the field; the user is told when typed letters went.
    const bool lettersDropped = dialpadTextHasLetters(typed);
    if (lettersDropped) LUM_LOG_INFO("Dial pad: letters left out of \"%s\"", typed.c_str());
    // An edit without letters writes an empty string, which also removes a failure message left by
    // an earlier call.
    failureTextField_->setStringValue(lettersDropped ? localized("Dialpad.DigitsOnly") : std::string());
}

}  // namespace lumoro
