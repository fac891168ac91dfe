#pragma once
// Where the media cells open a message's file: the installed viewer, or the
// desktop's default application for the file (tests install their own).

#include <filesystem>
#include <memory>
#include "foundation/UnsetLinks.h"

namespace lumoro {

class MessageMediaViewer {
public:
    virtual ~MessageMediaViewer() = default;
    virtual void show(const std::filesystem::path& file) = 0;

    static void install(std::shared_ptr<MessageMediaViewer> viewer);
    static UnsetLinks missing();
    // Hands the file to the installed viewer, else to the desktop.
    static void open(const std::filesystem::path& file);
};

}  // namespace lumoro
