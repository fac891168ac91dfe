#pragma once
// Where the media cells open a message's file: the installed viewer, which
// pages through the conversation's media from the cell's message, or the
// desktop's default application for the file (tests install their own).

#include <filesystem>
#include <memory>
#include "foundation/UnsetLinks.h"

namespace lumoro {

class MessageTableItem;

class MessageMediaViewer {
public:
    virtual ~MessageMediaViewer() = default;
    // `item`: the cell's list item (its message); `file`: its file on disk.
    virtual void show(const std::shared_ptr<MessageTableItem>& item, const std::filesystem::path& file) = 0;

    static void install(std::shared_ptr<MessageMediaViewer> viewer);
    static UnsetLinks missing();
    // Hands the item and its file to the installed viewer, else the file to the desktop.
    static void open(const std::shared_ptr<MessageTableItem>& item, const std::filesystem::path& file);
};

}  // namespace lumoro
