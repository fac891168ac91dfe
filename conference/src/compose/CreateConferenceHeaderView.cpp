/*
 * Draws and runs the top row of the conference creation screen: an avatar circle with an initial,
 * the name field and the video checkbox. A text edit goes through setName, which stores the text
 * in the chat, refreshes the initial and tells the controller; a checkbox click does the same
 * through clickVideo. The controller then reads chat and hasVideo back from this view, so both
 * must be up to date before tellController is called.
 */
#include "conference/compose/CreateConferenceHeaderView.h"

#include "conference/compose/ComposeConferenceCreateViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {
namespace {

const plat::Color kGrey = plat::Color::rgb255(160, 160, 160);
const plat::Color kRule = plat::Color::rgb255(228, 228, 228);
constexpr double kAvatarSide = 50;

}  // namespace

// Returns the first UTF-8 code point, with its length read from the lead byte. For "é" the lead
// byte 0xC3 gives 2, so both bytes are kept; cutting after one would leave invalid text. The min
// keeps a truncated sequence from counting past the end.
std::string ConferenceNameInput::firstCharacter(const std::string& text) {
    if (text.empty()) return {};
    size_t length = 1;
    auto lead = static_cast<unsigned char>(text[0]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    return text.substr(0, std::min(length, text.size()));
}

std::shared_ptr<ConferenceNameInput> ConferenceNameInput::makeForHeader(double headerWidth,
                                                                        const std::string& placeholderKey) {
    // The field starts at x 90 and leaves 20 free on the right: in a header 400 wide it is 290
    // wide and ends at 380.
    auto input = std::make_shared<ConferenceNameInput>(plat::Rect(90, 45, headerWidth - 110, 23));
    input->setFont(plat::Font::named("HelveticaNeue", 16));
    input->setEditable(true);
    input->setBordered(false);
    input->setBezeled(false);
    input->setDrawsBackground(false);
    input->setTextOffset(plat::Size{0, 5});
    plat::TextStyle placeholderStyle;
    placeholderStyle.foregroundColor = kGrey;
    placeholderStyle.font = plat::Font::named("HelveticaNeue", 16);
    placeholderStyle.alignment = static_cast<int>(plat::TextAlignment::Left);
    input->setPlaceholderAttributedString(
        plat::AttributedString(LocalizedStringTable::lookup(placeholderKey), placeholderStyle));
    input->setPlaceholderPoint(plat::Point{2, 0});
    return input;
}

void ConferenceNameInput::textDidChange() {
    if (onChange) onChange();
}

bool ConferenceNameInput::controlTextViewDoCommandBySelector(plat::FieldEditor& editor, const std::string& selector) {
    // Returning true tells the editor that Return was handled. Without an onReturn callback the
    // command falls through to the base class like any other.
    if (selector == "insertNewline:" && onReturn) {
        onReturn();
        return true;
    }
    return OVTextField::controlTextViewDoCommandBySelector(editor, selector);
}

void CreateConferenceHeaderView::initialize() {
    OVRowView::initialize();
    const double width = frame().size.width;

    nameField_ = OVTextField::defaultTextField();
    nameField_->setBezeled(false);
    nameField_->setTextColor(kGrey);
    nameField_->setFont(plat::Font::named("Helvetica", 16));
    nameField_->setAlignment(plat::TextAlignment::Center);
    avatar_ = OVView::make(plat::Rect(20, 30, kAvatarSide, kAvatarSide));
    avatar_->addSubview(nameField_);
    addSubview(avatar_);

    textView_ = ConferenceNameInput::makeForHeader(width, "Compose.ConferenceNamePlaceHolder");
    // The field and the checkbox belong to this view and keep these callbacks, so a shared pointer
    // would make a cycle.
    std::weak_ptr<CreateConferenceHeaderView> weakSelf =
        std::static_pointer_cast<CreateConferenceHeaderView>(shared_from_this());
    textView_->onChange = [weakSelf] {
        if (auto self = weakSelf.lock()) self->controlTextDidChange();
    };
    addSubview(textView_);

    // Runs once here to show the placeholder's initial in the avatar. It needs nameField_ and
    // textView_ to exist; chat_ is still null at this point, which is why setName checks it.
    setName();
    hasVideo_ = false;

    videoBtn_ = OVView::make<ConferenceVideoCheckBox>(plat::Rect(90, 0, 100, 30));
    videoBtn_->setTitle(LocalizedStringTable::lookup("Compose.ConferenceVideo"), plat::Font::named("HelveticaNeue", 14));
    videoBtn_->setAction([weakSelf] {
        if (auto self = weakSelf.lock()) self->clickVideo();
    });
    addSubview(videoBtn_);

    chat_ = TL_chat::create(-1, "", TL_chatPhotoEmpty::create(), 0, 0, false, 1);
}

void CreateConferenceHeaderView::controlTextDidChange() { setName(); }

// Typing "Team" sets the chat title to "Team" and the avatar to "T". With an empty field the title
// is empty, but the avatar falls back to the first character of the placeholder.
void CreateConferenceHeaderView::setName() {
    const std::string& text = textView_->stringValue();
    if (chat_) chat_->title = text;
    std::string initial = ConferenceNameInput::firstCharacter(text);
    if (initial.empty() && textView_->placeholderAttributedString())
        initial = ConferenceNameInput::firstCharacter(textView_->placeholderAttributedString()->utf8());
    nameField_->setStringValue(initial);
    nameField_->sizeToFit();
    double fittedHeight = nameField_->frame().size.height;
    // The fit is used for the height only; the full avatar width lets the centre alignment work. A
    // fitted height of 20 puts the field at y 15 to 35 in the 50-high avatar.
    nameField_->setFrame(plat::Rect(0, fittedHeight - 5, kAvatarSide, fittedHeight));
    tellController();
}

void CreateConferenceHeaderView::clickVideo() {
    hasVideo_ = !hasVideo_;
    // The checkbox has already flipped itself in click; setting it from hasVideo_ keeps the two in
    // step, with the flag as the value the controller reads.
    videoBtn_->setChecked(hasVideo_);
    tellController();
}

void CreateConferenceHeaderView::tellController() {
    // The link is weak, so calls before setController or after the controller is gone do nothing.
    if (auto controller = controller_.lock()) controller->updateCompose();
}

void CreateConferenceHeaderView::drawRect(const plat::Rect& dirty) {
    OVRowView::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    // A corner radius of half the side, 25 of 50, turns the square into a circle around the
    // avatar.
    context->strokeRoundedRect(plat::Rect(20, 30, kAvatarSide, kAvatarSide), kAvatarSide / 2, kRule);
    // In a header 400 wide the line runs from x 92 to 378, just inside the name field's edges.
    context->fillRect(plat::Rect(92, 38, frame().size.width - 114, 1), kRule);
}

}  // namespace lumoro
