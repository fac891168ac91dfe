// Opening the preferences window to its first painted frame, beside a bare
// window with one button; and saving one setting to disk (a toggle of the
// settings mask, archived into the user defaults file), beside writing the
// same number of bytes to a file, and beside one durable write of those
// bytes (temporary file, fsync, rename): the least a save that survives a
// power cut can cost on this disk. Offscreen; medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "account/tab/SettingsWindowController.h"
#include "benchsupport/Report.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Window.h"
#include "store/SettingsArchiver.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// Both counts are odd, so the medians are true middle values: index 7 of 15 opens and index 50 of
// 101 saves.
constexpr int kOpens = 15;
constexpr int kSaves = 101;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the loop until `painted`; the time from `start`.
double untilPainted(plat::Application& app, const bool& painted, Clock::time_point start) {
    while (!painted && msSince(start) < 5000) app.runFor(0.001);
    // A window that never paints ends the wait after about 5000 ms and that time is returned as
    // its sample, so a failure shows up as a huge figure instead of a hang. The clock is read
    // after the loop slice in which the frame came, so a sample can run slightly past the paint
    // itself.
    return msSince(start);
}

// The clock starts before the controller is made, so each sample covers building the window as
// well as showing it. A new controller per round keeps a later open from reusing an earlier one's
// views.
std::vector<double> settingsWindowOpens(plat::Application& app, SettingsArchiver& archive) {
    std::vector<double> times;
    for (int i = 0; i < kOpens; ++i) {
        bool painted = false;
        const auto start = Clock::now();
        auto controller = SettingsWindowController::make(archive);
        // Set before the window is shown, so the first frame cannot be missed. The handler refers
        // to this round's flag, which is declared before the controller and so outlives the local
        // pointer to it.
        controller->window()->setFirstFrameHandler([&] { painted = true; });
        controller->showWindowWithAction(0);
        times.push_back(untilPainted(app, painted, start));
        controller->window()->orderOut();
        // Lets the loop deal with the hiding outside the timing, before the next open starts its
        // clock.
        app.runFor(0.01);
    }
    return times;
}

// Follows the same steps as settingsWindowOpens, with the size taken from the settings window's
// own constants, so the difference between the two lies mainly in the content.
std::vector<double> bareWindowOpens(plat::Application& app) {
    std::vector<double> times;
    for (int i = 0; i < kOpens; ++i) {
        bool painted = false;
        const auto start = Clock::now();
        plat::Window window(plat::Rect(200, 200, SettingsWindowController::kWindowWidth,
                                       SettingsWindowController::kChatViewHeight + 80));
        auto button = std::make_shared<plat::PushButton>(plat::Rect(20, 20, 100, 26));
        button->setTitle("General");
        window.contentView()->addSubview(button);
        window.setFirstFrameHandler([&] { painted = true; });
        window.makeKeyAndOrderFront();
        times.push_back(untilPainted(app, painted, start));
        window.orderOut();
        app.runFor(0.01);
    }
    return times;
}

std::vector<double> settingSaves(SettingsArchiver& archive) {
    std::vector<double> times;
    for (int i = 0; i < kSaves; ++i) {
        const auto start = Clock::now();
        // Toggling the same bit changes the mask on each call, so no save repeats the value before
        // it. After 101 toggles the bit is the opposite of what it was at the start.
        archive.addOrRemoveSetting(settings_bit::kLinksInBackground);
        times.push_back(msSince(start));
    }
    return times;
}

std::vector<double> plainWrites(const std::filesystem::path& file, size_t bytes) {
    const std::string text(bytes, 'x');
    std::vector<double> times;
    for (int i = 0; i < kSaves; ++i) {
        const auto start = Clock::now();
        // The stream is a temporary that is destroyed at the end of this statement, so opening,
        // writing, flushing and closing all fall before the sample is taken. Nothing forces the
        // bytes to the disk, which is what sets this apart from durableWrites.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        times.push_back(msSince(start));
    }
    return times;
}

std::vector<double> durableWrites(const std::filesystem::path& file, size_t bytes) {
    const std::string text(bytes, 'x');
    std::filesystem::path temp = file;
    // The temporary file sits beside its target, so the rename stays within one file system and
    // replaces the target in one step.
    temp += ".tmp";
    std::vector<double> times;
    for (int i = 0; i < kSaves; ++i) {
        const auto start = Clock::now();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // The order matters: the bytes are written and synced before the rename gives them the
        // final name, so that name does not come to stand for data still on its way to the disk. A
        // short write counts as a failure like an error does.
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0)
            std::perror("durable write");
        if (fd >= 0) ::close(fd);
        std::filesystem::rename(temp, file);
        times.push_back(msSince(start));
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::Application app(argc, argv);
    // The process id keeps two runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("lumoro-settings-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        // The inner block ends the lives of the defaults and the archive before the folder that
        // holds their files is removed.
        plat::UserDefaults defaults(folder / "defaults.json");
        SettingsArchiver archive(defaults, std::make_shared<LaunchAtLogin>(folder / "autostart", "/usr/bin/true"));
        // An untimed save first, so the timed toggles do not include the first write of the
        // settings.
        archive.save();
        bareWindowOpens(app);  // warm-up of fonts and styles
        const double bare = median(bareWindowOpens(app));
        const double settings = median(settingsWindowOpens(app, archive));
        benchsupport::report({"account.settings_window_first_frame", settings, "ms", bare,
                              "a bare window with one button to its first frame", benchsupport::valueAtMost(50)});
        const double save = median(settingSaves(archive));
        // Read after the timed saves, so both reference writes use the size of the file those
        // saves left behind.
        const auto bytes = std::filesystem::file_size(folder / "defaults.json");
        const double write = median(plainWrites(folder / "plain.bin", bytes));
        const double durable = median(durableWrites(folder / "durable.json", bytes));
        benchsupport::report({"account.settings_save", save, "ms", write,
                              "writing the same number of bytes to a file", benchsupport::valueAtMost(5)});
        // Reports the same save median a second time, now against the durable write; the limit of
        // 5 ms is on the save's own value, not on its ratio to the reference.
        benchsupport::report({"account.settings_save_durable_floor", save, "ms", durable,
                              "one fsynced write and rename of the same bytes", benchsupport::valueAtMost(5)});
    }
    std::filesystem::remove_all(folder);
    return 0;
}
