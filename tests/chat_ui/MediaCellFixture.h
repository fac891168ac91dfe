#pragma once
// What the media cell tests share: the data and cache folders in a folder
// of the test's own (the session bus address put back too), a media viewer
// that records the files it was asked to show, and a cell of a kind made for
// an item at its row height.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chat/ui/messagecells/MessageMediaViewer.h"
#include "chat/ui/messagelist/MessageTableItem.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/views/OVView.h"

namespace chatuitest {

struct RecordingMediaViewer : lumoro::MessageMediaViewer {
    std::vector<std::filesystem::path> shown;
    std::vector<std::shared_ptr<lumoro::MessageTableItem>> items;  // the cells' items, with each file
    void show(const std::shared_ptr<lumoro::MessageTableItem>& item, const std::filesystem::path& file) override {
        items.push_back(item);
        shown.push_back(file);
    }
};

class MediaCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kKept) {
            if (const char* old = std::getenv(name)) old_[name] = old;
        }
        setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
        setenv("XDG_CACHE_HOME", dir_.path().c_str(), 1);
        viewer_ = std::make_shared<RecordingMediaViewer>();
        lumoro::MessageMediaViewer::install(viewer_);
    }
    void TearDown() override {
        lumoro::MessageMediaViewer::install(nullptr);
        for (const char* name : kKept) {
            if (old_.count(name)) setenv(name, old_[name].c_str(), 1);
            else unsetenv(name);
        }
    }
    template <typename Cell>
    static std::shared_ptr<Cell> cellFor(const lumoro::MessageTableItemPtr& item) {
        auto cell = lumoro::OVView::make<Cell>(plat::Rect(0, 0, 700, item->viewSize().height));
        cell->setItem(item);
        return cell;
    }

    static constexpr const char* kKept[] = {"XDG_DATA_HOME", "XDG_CACHE_HOME", "DBUS_SESSION_BUS_ADDRESS"};
    testsupport::TempDir dir_;
    std::map<std::string, std::string> old_;
    std::shared_ptr<RecordingMediaViewer> viewer_;
};

}  // namespace chatuitest
