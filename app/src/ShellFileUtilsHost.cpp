/*
 * Carries out requests from the file utilities with the app's own settings, alerts, open panels,
 * media viewer and sounds. Panels, the confirm alert and sounds outlive the call that starts them:
 * the first two are held by their own callbacks, the sounds by a shared set. All three are let go
 * in a block on the main queue, so that none is destroyed inside its own callback.
 */
#include "app/ShellFileUtilsHost.h"

#include "app/Sorvanta.h"

#include <mutex>
#include <set>

#include "foundation/LocalizedStringTable.h"
#include "media/viewer/OVMediaController.h"
#include "media/voice/DecodedAudioPlayer.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Window.h"
#include "platform/ui/Workspace.h"
#include "store/SettingsArchiver.h"
#include "uikit/screens/BlockAlert.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

namespace {

// The panel is held by its own answer; it lets go on the main queue, after
// it has finished answering.
void runPanel(const std::shared_ptr<plat::OpenPanel>& panel,
              std::function<void(std::vector<std::filesystem::path>)> chosen) {
    panel->beginSheetModalForWindow(plat::Window::keyWindow(), [panel, chosen](std::vector<std::filesystem::path> paths) {
        plat::dispatchMain([panel] {});
        if (chosen) chosen(std::move(paths));
    });
}

// The sounds playing now, each held until it has played.
std::mutex gPlayingMutex;
std::set<std::shared_ptr<DecodedAudioPlayer>> gPlaying;

}  // namespace

std::filesystem::path ShellFileUtilsHost::documentsFolder() const {
    const std::string folder = settings_.documentsFolder();
    // An empty setting means that no folder was chosen, and the base class then decides.
    return folder.empty() ? FileUtilsHost::documentsFolder() : std::filesystem::path(folder);
}

std::string ShellFileUtilsHost::soundNotification() const { return settings_.soundNotification(); }

bool ShellFileUtilsHost::checkMaskedSetting(uint32_t mask) const {
    return settings_.checkMaskedSetting(static_cast<int32_t>(mask));
}

void ShellFileUtilsHost::openURL(const std::string& url, bool inBackground) {
    plat::workspace::openLink(url, inBackground);
}

void ShellFileUtilsHost::alert(const std::string& title, const std::string& text) {
    LUM_LOG_WARN("alert: %s", title.c_str());
    BlockAlert::alertWithMessageText(title, text, [](long) {})->show();
}

// kept is a pointer to a pointer because the callback has to capture the alert before
// alertWithMessageText has returned it; the assignment fills it in afterwards.
void ShellFileUtilsHost::confirm(const std::string& title, const std::string& text, std::function<void(bool)> answer) {
    // The alert keeps itself until it is answered.
    auto kept = std::make_shared<std::shared_ptr<BlockAlert>>();
    *kept = BlockAlert::alertWithMessageText(title, text, [kept, answer](long code) {
        // Moving the alert out of kept breaks the ring in which the alert owns its callback and
        // the callback owns the alert. Without the move neither would be freed.
        plat::dispatchMain([alert = std::move(*kept)] {});
        // Yes is added first below, which makes it the first button and so the true answer; any
        // other code gives false. Swapping the two buttons would turn the answer round.
        if (answer) answer(code == plat::Alert::kFirstButtonReturn);
    });
    (*kept)->addButtonWithTitle(LocalizedStringTable::lookup("Yes"));
    (*kept)->addButtonWithTitle(LocalizedStringTable::lookup("No"));
    (*kept)->show();
}

void ShellFileUtilsHost::runOpenPanel(const std::vector<std::string>& allowedExtensions,
                                      std::function<void(std::vector<std::filesystem::path>)> chosen) {
    auto panel = std::make_shared<plat::OpenPanel>();
    panel->setAllowsMultipleSelection(true);
    panel->setAllowedFileTypes(allowedExtensions);
    runPanel(panel, [chosen](std::vector<std::filesystem::path> paths) {
        // An empty choice makes no call at all here, whereas runChooseFolderPanel answers it with
        // an empty path.
        if (!paths.empty() && chosen) chosen(std::move(paths));
    });
}

UnsetLinks ShellFileUtilsHost::missing() const { return {}; }

// A card import link: nothing follows that would take the progress down, so
// it goes once the link has been seen through, rather than holding the
// window's events for good.
void ShellFileUtilsHost::showModalProgress() {
    // dynamic_cast passes a null pointer through as null, so the one test below covers a missing
    // pane as well as one of another type.
    auto* pane = dynamic_cast<OVViewController*>(Sorvanta::rightViewController());
    if (!pane) {
        LUM_LOG_WARN("no right pane: the card import's progress is not shown");
        return;
    }
    pane->showModalProgress();
    LUM_LOG_INFO("the right pane shows the card import's progress; cards are not imported from links");
    plat::dispatchMainAfter(kCardImportProgressSeconds, [] {
        // The pane is looked up again instead of being captured, since it may have gone by the
        // time the delay ends.
        if (auto* shown = dynamic_cast<OVViewController*>(Sorvanta::rightViewController())) shown->hideModalProgress();
        LUM_LOG_INFO("the card import's progress is taken down");
    });
}

void ShellFileUtilsHost::runChooseFolderPanel(std::function<void(std::filesystem::path)> chosen) {
    auto panel = std::make_shared<plat::OpenPanel>();
    panel->setChoosesFolders(true);
    runPanel(panel, [chosen](std::vector<std::filesystem::path> paths) {
        if (chosen) chosen(paths.empty() ? std::filesystem::path() : paths.front());
    });
}

void ShellFileUtilsHost::closeMediaViewer() {
    if (OVMediaController::controller().isOpened()) OVMediaController::controller().close();
}

void ShellFileUtilsHost::playSound(const std::string& name, const std::string& type) {
    const std::filesystem::path file = plat::bundle::resourcePath(name, type);
    if (file.empty()) {
        LUM_LOG_WARN("the sound %s.%s is not in the bundle", name.c_str(), type.c_str());
        return;
    }
    std::string error;
    std::shared_ptr<DecodedAudioPlayer> player = DecodedAudioPlayer::open(file.string(), error);
    if (!player) {
        LUM_LOG_WARN("the sound %s.%s cannot be played: %s", name.c_str(), type.c_str(), error.c_str());
        return;
    }
    {
        std::lock_guard lock(gPlayingMutex);
        // Inserted before play(), so that a sound that ends at once still finds its entry to
        // erase.
        gPlaying.insert(player);
    }
    // The player stores the callback set below; a strong reference in it would make the player own
    // itself and outlive its removal from the set.
    std::weak_ptr<DecodedAudioPlayer> playing = player;
    player->setFinished([playing](bool) {
        plat::dispatchMain([playing] {
            std::lock_guard lock(gPlayingMutex);
            if (auto done = playing.lock()) gPlaying.erase(done);
        });
    });
    // A sound that did not start is taken out by hand, so its entry does not depend on the
    // finished callback coming.
    if (!player->play()) {
        std::lock_guard lock(gPlayingMutex);
        gPlaying.erase(player);
        LUM_LOG_WARN("the sound %s.%s cannot be played: no audio output", name.c_str(), type.c_str());
        return;
    }
    LUM_LOG_INFO("the sound %s.%s plays", name.c_str(), type.c_str());
}

}  // namespace lumoro
