#include "chat/ui/messagecells/MessageMediaViewer.h"

#include "platform/ui/Workspace.h"

namespace lumoro {

namespace {

std::shared_ptr<MessageMediaViewer>& installedViewer() {
    static std::shared_ptr<MessageMediaViewer> viewer;
    return viewer;
}

}  // namespace

void MessageMediaViewer::install(std::shared_ptr<MessageMediaViewer> viewer) { installedViewer() = std::move(viewer); }

void MessageMediaViewer::open(const std::shared_ptr<MessageTableItem>& item, const std::filesystem::path& file) {
    if (const auto& viewer = installedViewer()) viewer->show(item, file);
    else plat::workspace::openFile(file.string());
}

}  // namespace lumoro
