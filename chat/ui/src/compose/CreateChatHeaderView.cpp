/*
 * Draws the head of the group creation screen: a round frame with the name's first character,
 * beside the name input. A change of the input runs setName, which cleans the text into title_,
 * updates the initial and tells the controller. cleanName touches no state of the view, so other
 * inputs can use it too.
 */
#include "chat/ui/compose/CreateChatHeaderView.h"

#include "chat/ui/compose/ComposeChatCreateViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {
namespace {

const plat::Color kHeaderGrey = plat::Color::rgb255(160, 160, 160);
const plat::Color kHeaderRule = plat::Color::rgb255(228, 228, 228);
constexpr double kInitialSide = 50;

// The lead byte alone gives the length. A stray continuation byte, 0x80 to 0xBF, counts as one
// character of one byte, so the loop in cleanName still moves forward.
size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

// Cuts by characters, not bytes, so the limit does not split a multi-byte character. Control
// characters are dropped without being counted: an a, a line break and then bc, with a limit of 2,
// gives ab.
std::string CreateChatHeaderView::cleanName(const std::string& typed, size_t maxLength) {
    std::string name;
    size_t characters = 0;
    for (size_t at = 0; at < typed.size() && characters < maxLength;) {
        const auto lead = static_cast<unsigned char>(typed[at]);
        // A sequence that breaks off at the end of the text is limited to the bytes left.
        const size_t length = std::min(utf8Length(lead), typed.size() - at);
        if (length == 1 && (lead < 0x20 || lead == 0x7F)) {
            ++at;
            continue;
        }
        name.append(typed, at, length);
        at += length;
        ++characters;
    }
    return name;
}

void CreateChatHeaderView::initialize() {
    OVRowView::initialize();
    const double width = frame().size.width;

    nameField_ = OVTextField::defaultTextField();
    nameField_->setBezeled(false);
    nameField_->setTextColor(kHeaderGrey);
    nameField_->setFont(plat::Font::named("Helvetica", 16));
    nameField_->setAlignment(plat::TextAlignment::Center);
    avatar_ = OVView::make(plat::Rect(20, 30, kInitialSide, kInitialSide));
    avatar_->addSubview(nameField_);
    addSubview(avatar_);

    textView_ = ConferenceNameInput::makeForHeader(width, "Compose.GroupNamePlaceHolder");
    std::weak_ptr<CreateChatHeaderView> weakSelf = std::static_pointer_cast<CreateChatHeaderView>(shared_from_this());
    textView_->onChange = [weakSelf] {
        if (auto self = weakSelf.lock()) self->setName();
    };
    addSubview(textView_);
    setName();
}

void CreateChatHeaderView::setName() {
    const std::string& typed = textView_->stringValue();
    title_ = cleanName(typed);
    // Pasted line breaks or an over-long name: the input shows what is kept.
    if (title_ != typed) textView_->setStringValue(title_);
    std::string initial = ConferenceNameInput::firstCharacter(title_);
    if (initial.empty() && textView_->placeholderAttributedString())
        initial = ConferenceNameInput::firstCharacter(textView_->placeholderAttributedString()->utf8());
    nameField_->setStringValue(initial);
    nameField_->sizeToFit();
    const double fittedHeight = nameField_->frame().size.height;
    // With a fitted height of 20 the field runs from 15 to 35, which centres it in the 50-point
    // square.
    nameField_->setFrame(plat::Rect(0, fittedHeight - 5, kInitialSide, fittedHeight));
    if (auto controller = controller_.lock()) controller->updateCompose();
}

void CreateChatHeaderView::drawRect(const plat::Rect& dirty) {
    OVRowView::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    // Half the side as radius turns the square into a circle around avatar_, which has the same
    // rectangle.
    context->strokeRoundedRect(plat::Rect(20, 30, kInitialSide, kInitialSide), kInitialSide / 2, kHeaderRule);
    context->fillRect(plat::Rect(92, 38, frame().size.width - 114, 1), kHeaderRule);
}

}  // namespace lumoro
