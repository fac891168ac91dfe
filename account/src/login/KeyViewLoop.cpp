#include "account/login/KeyViewLoop.h"

#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "uikit/text/TextFieldAdditions.h"

namespace lumoro {
namespace {

bool canTakeFocus(const plat::View& view) {
    return !view.isHiddenOrHasHiddenAncestor() && view.window() && view.acceptsFirstResponder();
}

bool isField(const plat::View& view) { return dynamic_cast<const plat::TextField*>(&view) != nullptr; }

}  // namespace

void KeyViewLoop::setViews(std::vector<std::shared_ptr<plat::View>> views) {
    views_.assign(views.begin(), views.end());
}

bool KeyViewLoop::advance(const plat::View* from, bool backwards) const {
    const size_t count = views_.size();
    if (count == 0) return false;
    size_t start = count - 1;
    for (size_t i = 0; i < count; ++i) {
        if (views_[i].lock().get() == from) start = i;
    }
    if (!from && backwards) start = 0;
    // Back, the keyboard walks through the fields alone, where typing goes;
    // the buttons after them are reached going forward.
    bool fieldsOnly = false;
    if (backwards)
        for (const auto& view : views_)
            if (auto shown = view.lock(); shown && shown.get() != from && isField(*shown) && canTakeFocus(*shown))
                fieldsOnly = true;
    for (size_t step = 1; step <= count; ++step) {
        size_t index = backwards ? (start + count - step) % count : (start + step) % count;
        auto candidate = views_[index].lock();
        if (!candidate || candidate.get() == from || !canTakeFocus(*candidate)) continue;
        if (fieldsOnly && !isField(*candidate)) continue;
        return focus(candidate.get());
    }
    return false;
}

bool KeyViewLoop::focus(plat::View* view) {
    plat::Window* window = view ? view->window() : nullptr;
    if (!window || !window->makeFirstResponder(view)) return false;
    if (auto* field = dynamic_cast<plat::TextField*>(view)) {
        const auto length = static_cast<int64_t>(plat::AttributedString::fromUtf8(field->stringValue()).size());
        textfield::setSelectionRange(*field, {0, length});
    }
    return true;
}

}  // namespace lumoro
