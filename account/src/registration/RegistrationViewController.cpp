/*
 * Runs the registration form: a photo, a first and last name, and a button that hands them to
 * signUpBlock_ with the phone number and code data. loadView makes the container first, because
 * the build helpers add their views to it. The button and Return in the last name field both reach
 * signUp, which answers an empty first name with a shake. The back button and the cancel command
 * both go back through the navigation controller.
 */
#include "account/registration/RegistrationViewController.h"

#include "account/common/FieldShake.h"
#include "account/common/LocalizedText.h"
#include "account/common/LoginStyle.h"
#include "foundation/StringUtils.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/screens/OVBackButton.h"
#include "uikit/screens/OVNavigationController.h"
#include "uikit/text/TextFieldAdditions.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {
namespace {

const plat::Size kPanelSize{450, 300};

// Gives callbacks a way to reach the screen without owning it. The screen owns the views that
// store these callbacks, so a strong pointer would form a cycle and keep both alive. The static
// cast holds because the weak pointer was taken from a Screen.
template <typename Screen>
std::function<std::shared_ptr<Screen>()> weakScreen(Screen& screen) {
    std::weak_ptr<OVViewController> weak = screen.shared_from_this();
    return [weak] { return std::static_pointer_cast<Screen>(weak.lock()); };
}

void focus(plat::TextField& field) {
    // A field that is not in a window yet cannot take focus, and the call then does nothing.
    if (plat::Window* w = field.window()) w->makeFirstResponder(&field);
}

}  // namespace

void RegistrationViewController::initialize() { setIsNavigationBarHidden(true); }

std::string RegistrationViewController::cleanName(const std::string& text) {
    return singleLine(htmlentities(trim(text)));
}

void RegistrationViewController::loadView() {
    OVViewController::loadView();
    containerView_ = OVView::make<RegistrationContainerViewController>(plat::Rect({0, 0}, kPanelSize));
    setCenterByView(*containerView_, view().get());
    using namespace plat::Autoresizing;
    // The four margins flex while the size does not, so the panel stays centred at 450 x 300 when
    // the view is resized.
    containerView_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    view()->addSubview(containerView_);
    buildBackButton();

    avatarImageView_ = RegistrationAvatarView::make({6, 120, 100, 100});
    avatarImageView_->setNeedsDisplay(true);
    containerView_->addSubview(avatarImageView_);
    buildTitle();

    firstNameTextField_ = makeNameField(185, "Registartion.FirstName");
    lastNameTextField_ = makeNameField(135, "Registration.LastName");
    // The key order is a closed ring: first name, last name, photo, and back to the first name.
    // All three views have to exist before it is joined up.
    firstNameTextField_->setNextKeyView(lastNameTextField_);
    lastNameTextField_->setNextKeyView(avatarImageView_);
    avatarImageView_->setNextKeyView(firstNameTextField_);

    double width = containerView_->bounds().width();
    registerButtonAndErrorView_ = OVView::make<LoginButtonAndErrorView>(plat::Rect(140, 40, width - 100, 40));
    registerButtonAndErrorView_->setButtonText(localizedText("Registration.StartMessaging"));
    // The button belongs to this screen, so its tap block gets the weak getter instead of a
    // captured this.
    registerButtonAndErrorView_->textButton()->setTapBlock([screen = weakScreen(*this)] {
        if (auto self = screen()) self->signUp();
    });
    containerView_->addSubview(registerButtonAndErrorView_);
}

void RegistrationViewController::buildBackButton() {
    auto back = OVView::make<OVBackButton>(plat::Rect{}, localizedText("Profile.Back"));
    back->setTextFont(loginstyle::helveticaLight(15));
    back->imageView()->setFrameOrigin({0, 4});
    back->sizeToFit();
    back->setFrameOrigin({6, 260});
    back->setTarget(nullptr, [screen = weakScreen(*this)] {
        if (auto self = screen()) self->backButtonClick();
    });
    containerView_->addSubview(back);
}

void RegistrationViewController::buildTitle() {
    titleTextField_ = OVTextField::defaultTextField();
    titleTextField_->setStringValue(localizedText("Registration"));
    titleTextField_->setBezeled(false);
    titleTextField_->setFont(loginstyle::helveticaLight(28));
    titleTextField_->sizeToFit();
    setCenterByView(*titleTextField_, containerView_.get());
    // Only the x from the centring above is kept; y is fixed. The text is sized before that, since
    // centring depends on its width.
    titleTextField_->setFrameOrigin({titleTextField_->frame().minX(), 250});
    containerView_->addSubview(titleTextField_);
}

// Both name fields share this look and differ in height and placeholder. On the 450-wide panel the
// width is 450 - 160 = 290, so a field runs from x = 140 to 430 and leaves 20 free on the right.
std::shared_ptr<SignUpTextField> RegistrationViewController::makeNameField(double y, const std::string& placeholderKey) {
    double width = containerView_->bounds().width();
    auto field = std::make_shared<SignUpTextField>(plat::Rect(140, y, width - 160, 20));
    field->setDrawsBackground(false);
    // shared_from_this needs a shared owner, so the fields cannot be built from the constructor.
    field->setEditingDelegate(std::dynamic_pointer_cast<SignUpTextFieldDelegate>(shared_from_this()));
    field->setPlaceholderAttributedString(
        loginstyle::placeholder(localizedText(placeholderKey), plat::Color::rgb255(200, 200, 200)));
    field->setPlaceholderPoint({2, 1});
    field->setFont(loginstyle::helveticaLight(15));
    field->setBordered(false);
    field->setBezeled(false);
    containerView_->addSubview(field);
    return field;
}

void RegistrationViewController::viewDidAppear(bool animated) {
    OVViewController::viewDidAppear(animated);
    // Focus waits until the screen appears, because focus needs the field's window. The check
    // covers a screen whose fields are not built.
    if (firstNameTextField_) focus(*firstNameTextField_);
}

void RegistrationViewController::backButtonClick() {
    if (OVNavigationController* navigation = navigationViewController()) navigation->goBackWithAnimation(true);
}

void RegistrationViewController::signUp() {
    std::string firstName = cleanName(firstNameTextField_->stringValue());
    // Tested after cleaning, so a name made up only of spaces is refused like an empty one. The
    // last name is not tested and may be empty.
    if (firstName.empty()) {
        shakeFirstName();
        return;
    }
    // The values are read at this moment, and the photo may be null if none was chosen. Without a
    // block, a valid form goes nowhere.
    if (signUpBlock_)
        signUpBlock_({firstName, cleanName(lastNameTextField_->stringValue()), avatarImageView_->photo(), phoneNumber_,
                      phoneCodeHash_, phoneCode_});
}

void RegistrationViewController::shakeFirstName() {
    std::weak_ptr<plat::View> weak = firstNameTextField_;
    // When the shake ends, the field gives up its layer. The weak pointer covers a field destroyed
    // before then.
    shakeField(*firstNameTextField_, [weak] {
        if (auto shaken = weak.lock()) shaken->setWantsLayer(false);
    });
}

// True tells the field that the command is dealt with; false leaves it to the field's normal
// editing.
bool RegistrationViewController::doCommandBySelector(SignUpTextField& field, plat::FieldEditor&,
                                                     const std::string& selector) {
    if (selector == "cancelOperation:") {
        backButtonClick();
        return true;
    }
    if (selector != "insertNewline:") return false;
    if (&field == firstNameTextField_.get()) {
        // Put off until this command has returned, so focus does not leave the first field while
        // its editor is still handling the key. The screen may be gone by then, hence the check.
        plat::dispatchMain([screen = weakScreen(*this)] {
            auto self = screen();
            if (!self) return;
            focus(*self->lastNameTextField_);
            textfield::setCursorToEnd(*self->lastNameTextField_);
        });
        return true;
    }
    if (&field == lastNameTextField_.get()) {
        signUp();
        return true;
    }
    return false;
}

void RegistrationViewController::controlTextDidChange(SignUpTextField& field) {
    // The field shows its own text again; the caret stays where it was.
    plat::TextRange selection = field.currentEditor() ? textfield::selectedRange(field) : plat::TextRange{};
    // The selection is read before this line because setting the text can move it. The editor is
    // asked for again afterwards, as the selection can be restored only while the field is being
    // edited.
    field.setStringValue(field.stringValue());
    if (field.currentEditor()) textfield::setSelectionRange(field, selection);
}

}  // namespace lumoro
