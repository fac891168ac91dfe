/*
 * Makes a text field that serves as a plain label: editing, selection, border, bezel and
 * background are all turned off before the text is set.
 */
#include "account/tab/TabLabel.h"

namespace lumoro {

std::shared_ptr<plat::TextField> makeTabLabel(plat::Rect frame, const std::string& text) {
    auto label = std::make_shared<plat::TextField>(frame);
    label->setEditable(false);
    label->setSelectable(false);
    label->setBordered(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setStringValue(text);
    return label;
}

}  // namespace lumoro
