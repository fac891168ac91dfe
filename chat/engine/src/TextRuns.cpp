/*
 * Assembles attributed titles by appending text and attachment runs first and then applying font
 * or alignment over the finished text.
 */
#include "TextRuns.h"

#include "chat/engine/ChatIcons.h"

namespace lumoro::textruns {

void appendAttachment(OVMutableAttributedString& text, const plat::TextAttachmentPtr& attachment) {
    plat::TextStyle style;
    style.attachment = attachment;
    text.appendText(std::u16string(1, plat::AttributedString::kAttachmentCharacter), style);
}

// Alignment is kept in each run's style, so the text is rebuilt run by run with the other style
// values copied. Runs of 3 and 5 units are cut at offsets 0 and 3.
void alignWhole(OVMutableAttributedString& text, plat::TextAlignment alignment) {
    plat::AttributedString aligned;
    int64_t start = 0;
    for (const auto& run : text.runs()) {
        plat::TextStyle style = run.style;
        style.alignment = static_cast<int>(alignment);
        aligned.appendText(text.text().substr(static_cast<size_t>(start), static_cast<size_t>(run.length)), style);
        start += run.length;
    }
    // Assigns the base part alone, so what the derived class adds is left untouched.
    static_cast<plat::AttributedString&>(text) = aligned;
}

std::shared_ptr<OVMutableAttributedString> dialogRowTitle(const std::string& title, const plat::Color& normal) {
    auto text = std::make_shared<OVMutableAttributedString>();
    auto icon = chatIconAttachment();
    appendAttachment(*text, icon);
    text->setSelectionAttachment(chatIconSelectedAttachment(), icon);
    text->appendString(title, normal);
    text->setSelectionColor(plat::Color::white(1), normal);
    // Set last, because the range must cover both the icon and the title.
    text->setFont(plat::Font::named("Helvetica", 14), whole(*text));
    return text;
}

std::shared_ptr<OVMutableAttributedString> titleBarTitle(const std::string& title) {
    auto text = std::make_shared<OVMutableAttributedString>();
    text->appendString(title, grey(34));
    text->setFont(plat::Font::named("HelveticaNeue", 14), whole(*text));
    alignWhole(*text, plat::TextAlignment::Center);
    return text;
}

}  // namespace lumoro::textruns
