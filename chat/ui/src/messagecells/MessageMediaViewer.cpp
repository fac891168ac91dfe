/*
 * Hands a message's media file to the viewer installed last, or to the desktop's own program when
 * there is none. install() has to run before open() for the viewer to be used.
 */
#include "chat/ui/messagecells/MessageMediaViewer.h"

#include "platform/ui/Workspace.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

namespace {

std::shared_ptr<MessageMediaViewer>& installedViewer() {
    // Static inside the function, so the slot is ready at the first call, however early that
    // comes.
    static std::shared_ptr<MessageMediaViewer> viewer;
    return viewer;
}

}  // namespace

void MessageMediaViewer::install(std::shared_ptr<MessageMediaViewer> viewer) { installedViewer() = std::move(viewer); }

UnsetLinks MessageMediaViewer::missing() {
    UnsetLinks unset;
    noteUnset(unset, "MessageMediaViewer.install", installedViewer());
    return unset;
}

void MessageMediaViewer::open(const std::shared_ptr<MessageTableItem>& item, const std::filesystem::path& file) {
    if (const auto& viewer = installedViewer()) return viewer->show(item, file);
    logUnsetLink("MessageMediaViewer.install", "the media viewer (the desktop's program opens the file)");
    plat::workspace::openFile(file.string());
}

}  // namespace lumoro
