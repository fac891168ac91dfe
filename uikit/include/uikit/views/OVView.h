#pragma once
// The kit's base view: an optional background colour, an optional draw
// callback, a switchable flipped flag, and one set-up hook, initialize(),
// that runs once however the view is made (make<T>() runs it).

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace lumoro {

class OVView : public plat::View {
public:
    using DrawBlock = std::function<void()>;

    explicit OVView(plat::Rect frame = {}) : plat::View(frame) {}

    // Makes a view of type T and runs its initialize() once.
    template <typename T = OVView, typename... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto view = std::make_shared<T>(std::forward<Args>(args)...);
        view->initialize();
        return view;
    }

    // The set-up hook; empty here.
    virtual void initialize() {}

    // These setters only store: the caller asks for display when it needs it.
    const std::optional<plat::Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<plat::Color> color) { backgroundColor_ = color; }
    const DrawBlock& drawBlock() const { return drawBlock_; }
    void setDrawBlock(DrawBlock block) { drawBlock_ = std::move(block); }
    bool isFlipped() const override { return flipped_; }
    bool flipper() const { return isFlipped(); }
    void setIsFlipped(bool flipped);

    // The background over the dirty rectangle only, then the draw callback.
    void drawRect(const plat::Rect& dirty) override;
    void sizeToFit() override {}

private:
    std::optional<plat::Color> backgroundColor_;
    DrawBlock drawBlock_;
    bool flipped_ = false;
};

}  // namespace lumoro
