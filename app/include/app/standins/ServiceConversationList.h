#pragma once
// The conversations tab until the dialog list is built: one row per
// one-to-one conversation summary of the local store (newest first), with
// the other party's number and the last text; a click opens the
// conversation in the right pane, with the number's directory user
// attached (the directory's record, else one made of the number). The rows
// are read again whenever a message arrives or the unread counts change.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "schema/Schema.h"
#include "store/DirectoryUserRecord.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class sqlBase;
class ShellDirectory;

class ServiceConversationList : public OVView {
public:
    static constexpr double kRowHeight = 50;
    using Open = std::function<void(const std::shared_ptr<TL_conversation>&)>;

    ServiceConversationList(plat::Rect frame, sqlBase* store, ShellDirectory* directory, Open open);
    void initialize() override;

    // Reads the summaries again and rebuilds the rows.
    void reload();
    size_t rowCount() const { return rows_.size(); }
    // The conversation of a row, as a click opens it.
    std::shared_ptr<TL_conversation> conversationAt(size_t row) const;
    void openRow(size_t row);
    void mouseDown(const plat::Event& e) override;
    void drawRect(const plat::Rect& dirty) override;

private:
    struct Row {
        std::string localUuid, remoteUuid, number, name, text;
        int32_t unread = 0;
    };
    std::shared_ptr<const DirectoryUserRecord> userOf(const std::string& number) const;
    sqlBase& store() const;

    sqlBase* store_;
    ShellDirectory* directory_;
    Open open_;
    std::vector<Row> rows_;
    std::shared_ptr<int> observerToken_ = std::make_shared<int>(0);
};

}  // namespace lumoro
