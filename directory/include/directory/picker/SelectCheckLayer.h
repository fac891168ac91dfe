#pragma once
// The user picker's round check button, drawn as a layer over its row: the
// "ComposeCheck" or "ComposeCheckActive" picture, scaled about its centre by
// its "transform.scale" value, so that a row can slide it in and out and
// pulse it without a control of its own.

#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"

namespace lumoro {

class SelectCheckLayer : public plat::Layer {
public:
    static constexpr const char* kScaleKey = "transform.scale";

    static std::shared_ptr<SelectCheckLayer> make();
    // The size of the checked picture, which the button takes.
    static plat::Size pictureSize();

    bool isChecked() const { return checked_; }
    void setChecked(bool checked);
    // The scale shown now (1 while no pulse runs).
    double presentationScale() const;

    void drawContent(plat::GraphicsContext& context) override;

protected:
    plat::AnimationValue customModelValue(const std::string& key) const override;

private:
    bool checked_ = false;
};

}  // namespace lumoro
