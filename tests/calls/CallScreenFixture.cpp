/*
 * Sets up everything a call screen needs for one test and records what the screen does to it.
 * SetUp builds the store, defaults, telephony service, manual clock and main window. context() and
 * links() then gather these, with the recording neighbours, into the two bundles from which
 * openScreen makes a controller in its own window. A test drives the screen, then reads the notes,
 * counters and events left behind. The bundles carry raw pointers into the fixture, so TearDown
 * lets go of the users (control server, adapter, screens) before it releases the telephony
 * service.
 */
#include "CallScreenFixture.h"

#include <httplib.h>

#include <atomic>
#include <thread>

#include <fstream>
#include <iterator>

#include "foundation/LocalizedStringTable.h"
#include "testsupport/BundleTexts.h"
#include "foundation/Notification.h"
#include "platform/core/Bundle.h"
#include "platform/ui/WindowOrdering.h"
#include "service/ServiceSettings.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/media/SoundDevice.h"
#include "service/control/ResponseAgentStatus.h"
#include "service/control/ResponseMessageQueue.h"
#include "store/SecretStore.h"
#include "store/lumUserInfo.h"
#include "telephony/CallRecord.h"
#include "uitest/UiTestEnvironment.h"

namespace calltest {

std::filesystem::path screenshotFolder() {
    std::filesystem::path folder = std::filesystem::path(LUMORO_BINARY_DIR) / "screenshots" / "calls";
    // Creating a folder that is already there is no error, so each test may ask for the path
    // without checking first.
    std::filesystem::create_directories(folder);
    return folder;
}

// Four devices come out as {1,2}, {0,2}, {1,2}, {0,2}: even indexes can record, odd ones just
// play. A count of zero or less installs an empty list.
void installSoundDevices(int count) {
    std::vector<std::pair<int, int>> channels;
    for (int i = 0; i < count; ++i) channels.emplace_back(i % 2 == 0 ? 1 : 0, 2);
    installSoundDevices(channels);
}

void installSoundDevices(const std::vector<std::pair<int, int>>& channels, const std::vector<std::string>& names) {
    lumoro::SoundDeviceCatalog catalog;
    // Both vectors are captured by value because the catalog calls this lambda after
    // installSoundDevices has returned.
    catalog.list = [channels, names] {
        std::vector<lumoro::media::SoundDeviceInfo> devices;
        for (size_t i = 0; i < channels.size(); ++i) {
            lumoro::media::SoundDeviceInfo info;
            // A name list shorter than the channel list is filled up with numbered names; names
            // beyond the last channel pair are ignored.
            info.name = i < names.size() ? names[i] : "Device " + std::to_string(i);
            info.inputChannels = channels[i].first;
            info.outputChannels = channels[i].second;
            devices.push_back(info);
        }
        return devices;
    };
    // Every index opens a null device, so no test depends on the machine's sound hardware.
    catalog.open = [](int, int) { return std::make_unique<lumoro::media::NullSoundDevice>(); };
    lumoro::engine_set_sound_device_catalog(catalog);
}

// ---- Recording neighbours ----------------------------------------------------------

void RecordingVideoPath::videoSetSettings(int width, int height, int frameRate, int bitRate) {
    // Width 640, height 480, rate 15 and bit rate 512 are noted as "settings 640x480 15 512";
    // tests compare this text, so its spacing matters.
    note("settings " + std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(frameRate) + " " +
         std::to_string(bitRate));
}

// Takes the lock itself, and the mutex is not recursive: a method that already holds mutex_ must
// not call it.
void RecordingVideoPath::note(std::string what) {
    std::lock_guard guard(mutex_);
    notes_.push_back(std::move(what));
}

std::vector<std::string> RecordingVideoPath::notes() {
    std::lock_guard guard(mutex_);
    // Returns a copy made under the lock, so a test can walk through it while other threads go on
    // adding notes.
    return notes_;
}

size_t RecordingVideoPath::count(const std::string& prefix) {
    std::lock_guard guard(mutex_);
    size_t n = 0;
    // rfind with position 0 can match only at the start, which makes this a prefix test:
    // "settings" counts "settings 640x480 15 512". RecordingEngine::count, by contrast, compares
    // whole notes.
    for (const auto& entry : notes_) n += entry.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

void RecordingVideoPath::clear() {
    std::lock_guard guard(mutex_);
    notes_.clear();
}

// Notes first, then forwards to the real engine, so the choice takes effect as well. Some other
// methods, such as requestKeyFrame and startDesktopShare, stop at the note and never reach real_.
void RecordingEngine::setAudioDevices(int capture, int playback) {
    notes.push_back("devices " + std::to_string(capture) + " " + std::to_string(playback));
    real_->setAudioDevices(capture, playback);
}

void RecordingEngine::requestKeyFrame(int32_t callId) { notes.push_back("keyframe " + std::to_string(callId)); }
void RecordingEngine::muteAllByConference() {
    notes.push_back("mute-all");
    real_->muteAllByConference();
}
void RecordingEngine::unmuteAllByConference() {
    notes.push_back("unmute-all");
    real_->unmuteAllByConference();
}
void RecordingEngine::setDisplayVideoPause(bool pause) {
    notes.push_back(pause ? "pause" : "resume");
    real_->setDisplayVideoPause(pause);
}
void RecordingEngine::setOwnVideoLabel(const std::string& name) { notes.push_back("label " + name); }
// The folder and the file names are dropped and just the number of files is kept: twelve files
// give "tones 12".
void RecordingEngine::loadKeypadTones(const std::string&, const std::vector<std::string>& files) {
    notes.push_back("tones " + std::to_string(files.size()));
}
void RecordingEngine::playKeypadTone(const std::string& file) { notes.push_back("tone " + file); }

// Nothing is shared in reality; the 0 is returned without asking the real engine.
int RecordingEngine::startDesktopShare(int32_t callId) {
    notes.push_back("start-share " + std::to_string(callId));
    return 0;
}
int RecordingEngine::setDesktopImage(int32_t callId, int32_t, const uint8_t*, unsigned, unsigned width,
                                     unsigned height) {
    // Frames are counted instead of noted, so a running share does not flood notes. framesTo
    // starts a call's counter at zero on its first frame, and of the image itself just the latest
    // size is kept.
    ++frames;
    ++framesTo[callId];
    lastFrameWidth = width;
    lastFrameHeight = height;
    return 0;
}
int RecordingEngine::stopDesktopShare(int32_t callId) {
    notes.push_back("stop-share " + std::to_string(callId));
    return 0;
}
void RecordingEngine::sendSwitchUpstreamRequest(int32_t callId, const std::string& type) {
    notes.push_back("switch " + std::to_string(callId) + " " + type);
}

int RecordingEngine::onvifDeviceCount() {
    // An engaged but empty cameraTexts means that no cameras were found, while an unset one passes
    // the question on to the real engine.
    return cameraTexts ? int(cameraTexts->size()) : real_->onvifDeviceCount();
}

std::optional<std::string> RecordingEngine::onvifDeviceInfo(int index) {
    if (!cameraTexts) return real_->onvifDeviceInfo(index);
    // The sign is tested before the cast, since a negative index turned into size_t would become a
    // huge number.
    if (index < 0 || size_t(index) >= cameraTexts->size()) return std::nullopt;
    return (*cameraTexts)[size_t(index)];
}

void RecordingEngine::startOnvifVideoStream(int32_t callId, const std::string& url) {
    notes.push_back("camera " + std::to_string(callId) + " " + url);
    real_->startOnvifVideoStream(callId, url);
}

void RecordingEngine::swapOnvifVideo(bool swap) {
    notes.push_back(swap ? "layout 7" : "layout 0");
    real_->swapOnvifVideo(swap);
}

void RecordingEngine::stopOnvifVideoStream(int32_t callId) {
    notes.push_back("camera-stop " + std::to_string(callId));
    real_->stopOnvifVideoStream(callId);
}

lumoro::DisplayPicture RecordingEngine::displayPicture() {
    // Without pixels the answer is a default picture, whatever the two sizes say. Otherwise the
    // sizes go out as the test set them, so they must be kept in step with displayPixels.
    if (displayPixels.empty()) return {};
    return {displayPixels.data(), displayWidth, displayHeight};
}

int RecordingEngine::findFaces(const std::string& path, lumoro::FaceBox* boxes) {
    // faceMutex covers facePaths, facesToFind and drawnBoxes here; a test that reads or changes
    // them while a search may be running takes it too.
    std::lock_guard lock(faceMutex);
    facePaths.push_back(path);
    // The caller's array is taken to hold kFaceBoxCount boxes, so surplus entries in facesToFind
    // are cut off and the returned count is the number really copied.
    const size_t n = std::min(facesToFind.size(), size_t(lumoro::kFaceBoxCount));
    std::copy_n(facesToFind.begin(), n, boxes);
    return int(n);
}

void RecordingEngine::drawFaceBoxes(const lumoro::FaceBox* boxes, int count) {
    std::lock_guard lock(faceMutex);
    // Each call adds one entry, even for no boxes, so a test can see that the drawing was cleared.
    // A negative count is treated as zero, which keeps the end of the range from falling before
    // its start.
    drawnBoxes.emplace_back(boxes, boxes + std::max(count, 0));
}

// Counts a whole family of notes: "devices " finds every device choice, while count("devices 0 0")
// finds that one pair.
size_t RecordingEngine::countStartingWith(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& entry : notes) n += entry.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

size_t RecordingEngine::count(const std::string& note) const {
    size_t n = 0;
    for (const auto& entry : notes) n += entry == note ? 1 : 0;
    return n;
}

std::optional<lumoro::CallParty> FixedDirectory::userWithNumber(const std::string& number) {
    auto found = users.find(number);
    if (found == users.end()) return std::nullopt;
    return found->second;
}

void FixedDirectory::fetchPicture(const lumoro::CallParty&, std::function<void(plat::ImagePtr)> completion) {
    // Completes before returning, on the caller's thread, so a test has no wait for the picture.
    completion(picture);
}

ManualTicks::ManualTicks() {
    // The lambda and each Source share ownership of the list, so a clock stopped after ManualTicks
    // is gone still writes to live memory.
    auto ticks = ticks_;
    lumoro::CallClock::setTickSourceFactory([ticks](double, lumoro::CallClock::Tick fire) {
        struct Source : lumoro::CallClock::TickSource {
            std::shared_ptr<std::vector<lumoro::CallClock::Tick>> all;
            size_t index = 0;
            // Empties the slot instead of erasing it, because erasing would shift the others and
            // make their stored indexes point at the wrong clock.
            void stop() override { (*all)[index] = nullptr; }
        };
        auto source = std::make_unique<Source>();
        source->all = ticks;
        // Read before the push, so it is the position the new tick is about to take.
        source->index = ticks->size();
        ticks->push_back(std::move(fire));
        return source;
    });
}

// The factory is global to CallClock; removing it keeps later clocks from registering in this
// list.
ManualTicks::~ManualTicks() { lumoro::CallClock::setTickSourceFactory(nullptr); }

void ManualTicks::fire(int times) {
    for (int i = 0; i < times; ++i) {
        // A tick may start or stop clocks: the running ones are taken first.
        const std::vector<lumoro::CallClock::Tick> running = *ticks_;
        // The loop runs over a copy, so a tick that starts a clock cannot invalidate it. With
        // fire(2), a clock started in the first round gets its first tick in the second.
        for (const auto& tick : running)
            if (tick) tick();
    }
}

// ---- The fixture ------------------------------------------------------------------------

void CallScreenTest::SetUp() {
    // Built once for the whole test run and installed again for each test.
    static const auto texts = std::make_shared<testsupport::BundleTexts>();
    lumoro::LocalizedStringTable::install(texts);
    // Comes first because the store, its secrets and the defaults file all live inside this
    // folder.
    folder = std::make_unique<testsupport::TempDir>();
    store = std::make_unique<lumoro::sqlBase>(
        folder->path(), lumoro::SecretStore::openFile(*folder / "secrets.dat", *folder / "secrets.key"));
    defaults = std::make_unique<plat::UserDefaults>(*folder / "defaults.json");
    defaults->set("myPhone", "alice");
    store->setMCallId(std::string("alice"));
    // Goes into the standard defaults, unlike the user name above, which stays in this test's
    // private file.
    plat::UserDefaults::standard().set(lumoro::settings::kCaFile, service.caFile().string());
    api.setMUrlRoot(service.url("/restapi/"));
    api.setMNewWebRoot(service.url("/new/"));
    api.setMToken("token-1");
    // The queue and the agent status are shared instances that outlive a test; without this reset,
    // takeControlEvents could return events of an earlier one.
    lumoro::ResponseMessageQueue::shareInstance().clear();
    lumoro::ResponseAgentStatus::shareInstance().setMCurrentStatus("IDLE");
    lumoro::TelephonyContext telephony{store.get(), &api, defaults.get(), &lumoro::ResponseMessageQueue::shareInstance()};
    center = lumoro::phoneCallCenter::create(telephony);
    center->setVideoPath(video);
    // In place before the test body can open a screen, so the screen's clocks get their ticks from
    // fire() and not from real time.
    ticks = std::make_unique<ManualTicks>();
    mainWindow = std::make_unique<plat::Window>(plat::Rect(50, 50, 800, 600));
    mainWindow->makeKeyAndOrderFront();
    plat::setMainWindow(mainWindow.get());
}

void CallScreenTest::TearDown() {
    // The server goes first, as it holds a pointer to the adapter, which in turn was built on
    // center. Both are null in tests that never called startControl.
    if (control) control->stop();
    control.reset();
    adapter.reset();
    for (auto& screen : screens)
        if (screen->callWindow()) screen->callWindow()->close();
    screens.clear();
    // Lets the loop run what closing the windows left queued while center and store still exist.
    uitest::pumpFor(0.02);
    ticks.reset();
    // The main window was registered as a raw pointer, so the registration is cleared before the
    // window is destroyed.
    plat::setMainWindow(nullptr);
    mainWindow.reset();
    center->tearDownSip();
    center.reset();
}

// Must run before controlGet. Port 0 lets the system pick a free port, which control->port() then
// reports. A failed ASSERT leaves just this function, not the test that called it.
void CallScreenTest::startControl() {
    adapter = std::make_unique<lumoro::TelephonyControlAdapter>(*center);
    lumoro::ControlContext c;
    c.api = &api;
    c.store = store.get();
    c.defaults = defaults.get();
    c.telephony = adapter.get();
    control = std::make_unique<lumoro::ControlServer>(c);
    ASSERT_TRUE(control->start(0));
}

plat::Value CallScreenTest::controlGet(const std::string& target) {
    std::string reply;
    std::string failure;
    std::atomic<bool> answered{false};
    const int port = control->port();
    // Off the main thread, as a CRM asks, with the main loop running
    // meanwhile as the program's does: a command the interface hands to the
    // main thread is carried out while its request waits. A request that
    // goes unanswered fails the test, never holds it for the library's 300 s.
    std::thread client([&] {
        httplib::Client http("127.0.0.1", port);
        http.set_connection_timeout(10);
        http.set_read_timeout(10);
        if (auto result = http.Get(target)) reply = result->body;
        else failure = httplib::to_string(result.error());
        answered = true;
    });
    // The 30 seconds exceed the client's two limits of 10 together, so the request has normally
    // ended by itself before the pumping gives up.
    uitest::pumpUntil([&] { return answered.load(); }, 30);
    // reply and failure are written by the client thread, so they may be read only after the join.
    client.join();
    if (!failure.empty()) ADD_FAILURE() << "GET " << target << " on port " << port << ": " << failure;
    std::string ascii;
    // Skips the two-byte mark at the front, then keeps the first byte of each pair: FF FE 7B 00 7D
    // 00 becomes "{}". This suits ASCII replies in little-endian order; an empty reply gives an
    // empty text.
    for (size_t i = 2; i + 1 < reply.size(); i += 2) ascii += reply[i];
    return plat::readJson(ascii).value_or(plat::Value::value_t::discarded);
}

std::optional<testsupport::RecordedRequest> CallScreenTest::waitForRequest(const std::string& method,
                                                                           const std::string& path, size_t count) {
    if (!uitest::pumpUntil([&] { return service.requestsTo(method, path).size() >= count; }, 10)) return std::nullopt;
    // count is one-based and must be at least 1. A count of 2 returns the second request, even if
    // a third has arrived by then.
    return service.requestsTo(method, path)[count - 1];
}

std::vector<std::string> CallScreenTest::takeControlEvents() {
    std::vector<std::string> events;
    // Pops until the queue is empty, so a second call shows just what came in between.
    while (auto event = lumoro::ResponseMessageQueue::shareInstance().pop())
        events.push_back(std::to_string(event->message_type()) + " " + event->message_value());
    return events;
}

void CallScreenTest::saveAccountRow() {
    lumoro::lumUserInfo info;
    info.userName = "alice";
    info.phoneNumber = "alice";
    info.loginType = 9;
    const int32_t row = store->saveUserInfo(info);
    ASSERT_GT(row, 0);
    // Uses the row number the store has just assigned, hence the check above that it is positive.
    store->setUserid(row);
}

lumoro::CallScreenContext CallScreenTest::context() {
    lumoro::CallScreenContext c;
    c.telephony = center.get();
    c.store = store.get();
    c.api = &api;
    c.defaults = defaults.get();
    c.controlEvents = &lumoro::ResponseMessageQueue::shareInstance();
    c.agentStatus = &lumoro::ResponseAgentStatus::shareInstance();
    return c;
}

lumoro::CallScreenLinks CallScreenTest::links() {
    lumoro::CallScreenLinks l = lumoro::CallScreenLinks::unlinked();
    l.engine = engine;
    l.shell = shell;
    l.directory = directory;
    l.windows = opener;
    l.remoteControl = remote;
    // links() is evaluated inside openScreen, so a test with its own desktop sources has to set
    // desktop before opening the screen.
    l.desktop = desktop ? desktop : plat::DesktopSources::forDisplay("");
    return l;
}

std::shared_ptr<lumoro::CallViewController> CallScreenTest::openScreen(int32_t callType, const std::string& phone,
                                                                       int32_t callId, bool hasVideo,
                                                                       plat::Point origin) {
    auto screen = lumoro::CallViewController::make(context(), links());
    auto window = std::make_shared<plat::Window>(plat::Rect(origin.x, origin.y, 600, 140),
                                                 plat::WindowStyle::Titled | plat::WindowStyle::Closable);
    window->setContentView(screen->view());
    // Set again once the view is in, so the content measures 600 by 140 whatever installing the
    // view did to the window.
    window->setContentRect(plat::Rect(origin.x, origin.y, 600, 140));
    screen->setCallWindow(window);
    screen->setMCallType(callType);
    screen->setMCallPhone(phone);
    screen->setMCallid(callId);
    screen->setMHasIncomingVideo(hasVideo);
    window->makeKeyAndOrderFront();
    // The fixture keeps its own reference, so the screen lives until TearDown closes its window,
    // even when the test drops the returned pointer.
    screens.push_back(screen);
    return screen;
}

lumoro::CallRecordPtr CallScreenTest::recordFor(int32_t callId, const std::string& remote) {
    return lumoro::CallRecord::make({{lumoro::CallRecord::kCallId, callId}, {lumoro::CallRecord::kRemotePhone, remote}});
}

void CallScreenTest::postStateChange(const std::string& name, int32_t callId, const std::string& remote) {
    // The notification carries a fresh record holding just the call id and the remote number; a
    // screen opened with the same id is the one it concerns.
    lumoro::Notification::performData(name, lumoro::CallRecord::userInfoFor(recordFor(callId, remote)));
}

}  // namespace calltest
