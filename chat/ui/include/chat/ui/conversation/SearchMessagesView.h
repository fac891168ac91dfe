#pragma once
// The bar of the in-conversation search: 40 points over the top of the
// message list, with the search field in the middle, the previous and next
// buttons on the left and Cancel on the right. It runs what the screen
// installed with each opening: the search on every change of the text, the
// next hit on Enter and on the next button, the previous hit, the close.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "uikit/controls/OVImageButton.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/text/OVSearchTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class SearchMessagesView : public OVView, public OVSearchTextFieldDelegate {
public:
    static constexpr double kHeight = 40;
    using SearchCallback = std::function<void(const std::string&)>;
    using Callback = std::function<void()>;

    using OVView::OVView;
    void initialize() override;

    void showSearchBox(SearchCallback search, Callback next, Callback prev, Callback close);
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void searchFieldTextChange(const std::string& text) override;
    bool answersSearchFieldDidEnter() const override { return true; }
    void searchFieldDidEnter() override;

    // Clicks on the bar's background stay with the bar.
    void mouseDown(const plat::Event&) override {}
    void mouseUp(const plat::Event&) override {}
    void drawRect(const plat::Rect& dirty) override;

    const std::shared_ptr<OVSearchTextField>& searchField() const { return searchField_; }
    const std::shared_ptr<OVTextButton>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<OVImageButton>& nextButton() const { return nextButton_; }
    const std::shared_ptr<OVImageButton>& prevButton() const { return prevButton_; }

private:
    std::shared_ptr<OVSearchTextField> searchField_;
    std::shared_ptr<OVTextButton> cancelButton_;
    std::shared_ptr<OVImageButton> nextButton_;
    std::shared_ptr<OVImageButton> prevButton_;
    SearchCallback searchCallback_;
    Callback nextCallback_;
    Callback prevCallback_;
    Callback closeCallback_;
};

}  // namespace lumoro
