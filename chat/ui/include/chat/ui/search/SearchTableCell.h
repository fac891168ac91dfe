#pragma once
// The four row views of the search list: a result (a directory user with
// its id and extension, or a chat message with its text and date), a
// section header with its count, the "more" link and the loading spinner.
// A result's late head image lands only while the cell shows its item. The
// status line is a status field: a result's chat keeps it current, any
// other result shows a ready text.

#include <memory>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "uikit/lists/OVRowView.h"

namespace plat {
class Spinner;
}

namespace lumoro {

class OVNameTextField;
class OVStatusTextField;
class OVTextButton;
class OVTextField;
class SearchItem;
class lumDirectoryUser;

class SearchTableCell : public OVRowView {
public:
    static constexpr double kHeight = 66;

    using OVRowView::OVRowView;
    void initialize() override;
    void redrawRow() override;
    void checkSelected(bool selected) override;
    void setFrame(const plat::Rect& frame) override;
    void drawRect(const plat::Rect& dirty) override;

    // "42 Ext:7" with an extension, else the id alone.
    static std::string userStatusText(const lumDirectoryUser& user);

    const std::shared_ptr<OVNameTextField>& titleTextField() const { return title_; }
    const std::shared_ptr<OVStatusTextField>& statusTextField() const { return status_; }
    const std::shared_ptr<OVTextField>& dateTextField() const { return date_; }
    const plat::ImagePtr& avatarImage() const { return avatar_; }

private:
    std::shared_ptr<SearchItem> searchItem() const;
    void showUser(const std::shared_ptr<SearchItem>& item);
    void askAvatar(const std::shared_ptr<SearchItem>& item);
    // A ready text in the status line, in place of any bound user or chat.
    void showReadyStatus(const plat::AttributedString& text);
    void showTitle(const SearchItem& item, const std::string& name);

    std::shared_ptr<OVNameTextField> title_;
    std::shared_ptr<OVStatusTextField> status_;
    std::shared_ptr<OVTextField> date_;
    plat::ImagePtr avatar_;
};

class SearchSeparatorTableCell : public OVRowView {
public:
    static constexpr double kHeight = 27;
    using OVRowView::OVRowView;
    void initialize() override;
    void redrawRow() override;
    void drawRect(const plat::Rect& dirty) override;
    const std::shared_ptr<OVTextField>& textField() const { return text_; }

private:
    std::shared_ptr<OVTextField> text_;
};

class SearchLoadMoreCell : public OVRowView {
public:
    static constexpr double kHeight = 40;
    using OVRowView::OVRowView;
    void initialize() override;
    void redrawRow() override;
    const std::shared_ptr<OVTextButton>& loadMore() const { return loadMore_; }

private:
    std::shared_ptr<OVTextButton> loadMore_;
};

class SearchLoaderCell : public OVRowView {
public:
    static constexpr double kHeight = 40;
    using OVRowView::OVRowView;
    ~SearchLoaderCell() override;
    void initialize() override;
    const std::shared_ptr<plat::Spinner>& progressIndicator() const { return spinner_; }

private:
    std::shared_ptr<plat::Spinner> spinner_;
};

}  // namespace lumoro
