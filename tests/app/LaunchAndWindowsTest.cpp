// The launch sequence, the two windows and the switch between them, the
// keep-alive step and the quit rule, on a delegate of the test program.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ShellFixture.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/NetworkReachability.h"
#include "platform/ui/ActivationCenter.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/EventSynthesis.h"
#include "service/control/ControlServer.h"

namespace apptest {
namespace {

using lumoro::LoginWindow;
using lumoro::MainWindow;

// Gives the place of the first line that holds the fragment, or the number of lines if none does.
// A missing line thus sorts behind every line found, so a check against lines.size() is a check
// that the line exists.
size_t indexOf(const std::vector<std::string>& lines, const std::string& fragment) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(fragment) != std::string::npos) return i;
    return lines.size();
}

// The expected origin of a centred window, rounded to whole units. On a screen of 1365 by 800 a
// window of 430 by 300 goes to x = 467.5, rounded to 468, and y = 250.
plat::Point centreOn(plat::Size size) {
    const plat::Rect screen = plat::BorderlessWindow::mainScreenFrame();
    return {std::round((screen.width() - size.width) / 2), std::round((screen.height() - size.height) / 2)};
}

TEST_F(ShellTest, LaunchOpensTheStoreBeforeTheCentredLoginWindow) {
    plat::log::Capture log;
    auto& app = launch();
    const auto lines = log.lines();
    const size_t faces = indexOf(lines, "22222 0"), store = indexOf(lines, "local store ready"),
                 window = indexOf(lines, "login window shown");
    // Stops the test if the window line is missing. Together with the two comparisons below it
    // also proves the other two lines present, because a missing one would have the index
    // lines.size().
    ASSERT_LT(window, lines.size()) << log.joined();
    EXPECT_LT(faces, store);
    EXPECT_LT(store, window);
    // The local index named store hides the fixture's member, so the member needs this->.
    EXPECT_TRUE(std::filesystem::exists(this->store->databasePath()));

    LoginWindow* login = app.loginWindow();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(app.mainWindow(), nullptr);
    const plat::Rect frame = login->contentRect();
    EXPECT_EQ(frame.size.width, 430);
    EXPECT_EQ(frame.size.height, 300);
    EXPECT_EQ(frame.origin.x, centreOn({430, 300}).x);
    EXPECT_EQ(frame.origin.y, centreOn({430, 300}).y);
    EXPECT_EQ(login->title(), "Lumoro Phone");
    EXPECT_GT(login->menuBarHeight(), 0);
    ASSERT_NE(app.controlServer(), nullptr);
    EXPECT_TRUE(app.controlServer()->isRunning());
    // The class operations answer nothing while only the login window exists.
    EXPECT_EQ(lumoro::Sorvanta::rightViewController(), nullptr);
    EXPECT_EQ(lumoro::Sorvanta::leftViewController(), nullptr);
    EXPECT_EQ(lumoro::Sorvanta::mainViewController(), nullptr);
}

// A listener of the test's own occupies the port before the launch. The failed start of the
// control server must cost the log line and nothing else: the login window still opens, and the
// server object exists but does not run.
TEST_F(ShellTest, TakenControlPortIsLoggedAndTheLoginWindowStillShows) {
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one at bind. The test reads the chosen
    // port back afterwards and so never collides with a port in use.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    // The socket address holds the port in network byte order, the context takes a plain number.
    // It must be set before the launch, which starts the server.
    context.controlPort = ntohs(address.sin_port);

    plat::log::Capture log;
    auto& app = launch();
    EXPECT_TRUE(log.contains("Error starting HTTP Server:")) << log.joined();
    EXPECT_NE(app.loginWindow(), nullptr);
    EXPECT_FALSE(app.controlServer()->isRunning());
    ::close(holder);
}

TEST_F(ShellTest, RunningControlInterfaceAnswersAgentStatus) {
    auto& app = launch();
    const int port = app.controlServer()->port();
    // Throws the body away and prints only the status code, so the output can be compared with
    // "200" as it is.
    auto reply = testsupport::runCommand("curl -s -o /dev/null -w '%{http_code}' 'http://127.0.0.1:" +
                                         std::to_string(port) + "/agentStatus?'");
    EXPECT_EQ(reply.output, "200");
}

TEST_F(ShellTest, ClosingAWindowLeavesItOpen) {
    auto& app = launch();
    LoginWindow* login = app.loginWindow();
    // Tries both ways to close, the user's and the program's own call; neither may hide the window
    // or start a quit.
    plat::synth::userClose(*login);
    login->close();
    EXPECT_TRUE(login->isVisible());
    app.initializeMainWindow();
    plat::synth::userClose(*app.mainWindow());
    EXPECT_TRUE(app.mainWindow()->isVisible());
    EXPECT_TRUE(terminations.empty());
}

TEST_F(ShellTest, SwitchingWindowsNeverLeavesNoneAndTheLastCloseQuits) {
    auto& app = launch();
    int emptyMoments = 0;
    // Counts the moments with neither window on the screen. It is called after each switch
    // returns, so a switch that left a gap behind would be counted.
    auto watch = [&] {
        const bool login = app.loginWindow() && app.loginWindow()->isVisible();
        const bool main = app.mainWindow() && app.mainWindow()->isVisible();
        if (!login && !main) ++emptyMoments;
    };
    app.initializeMainWindow();
    watch();
    ASSERT_NE(app.mainWindow(), nullptr);
    EXPECT_EQ(app.loginWindow(), nullptr);
    EXPECT_NE(lumoro::Sorvanta::rightViewController(), nullptr);
    app.initializeLoginWindow();
    watch();
    EXPECT_EQ(app.mainWindow(), nullptr);
    // A quit may come with a delay, so the event loop runs a little before the test claims that
    // none was asked for.
    uitest::pumpFor(0.1);
    EXPECT_EQ(emptyMoments, 0);
    EXPECT_TRUE(terminations.empty());

    // Unlike close(), which leaves the window open, realClose() takes it away. With the last
    // window released, the quit follows by itself, and the fixture records its exit code instead
    // of ending the process.
    app.loginWindow()->realClose();
    app.releaseWindows();
    EXPECT_TRUE(uitest::pumpUntil([&] { return !terminations.empty(); }));
    EXPECT_EQ(terminations, std::vector<int>{0});
}

TEST_F(ShellTest, MainWindowFrameComesBackInTheNextMainWindow) {
    // Nothing is saved yet, so the first main window has to use its default size and the centre of
    // the screen.
    EXPECT_EQ(lumoro::SVWindowArchiver::find(MainWindow::kSaverName, *defaults), nullptr);
    auto& app = launch();
    app.initializeMainWindow();
    MainWindow* first = app.mainWindow();
    const plat::Rect centred = first->contentRect();
    EXPECT_EQ(centred.size.width, 735);
    EXPECT_EQ(centred.size.height, 600);
    EXPECT_EQ(centred.origin.x, centreOn({735, 600}).x);
    // Showing the window saved nothing: only a move or a resize does.
    EXPECT_EQ(lumoro::SVWindowArchiver::find(MainWindow::kSaverName, *defaults), nullptr);

    first->setContentSize({800, 640});
    first->setFrameOrigin({20, 10});
    // The save is not expected at once after the move, so the test waits until both the new origin
    // and the new width are stored.
    ASSERT_TRUE(uitest::pumpUntil([&] {
        auto saved = lumoro::SVWindowArchiver::find(MainWindow::kSaverName, *defaults);
        return saved && saved->origin().x == 20 && saved->size().width == 800;
    }));
    // A restart reads the same user defaults file.
    plat::UserDefaults reread(defaults->file());
    // Reads through a second object on the same file, which shows that the frame reached the disk
    // and not just the memory of the first one.
    auto saved = lumoro::SVWindowArchiver::find(MainWindow::kSaverName, reread);
    ASSERT_NE(saved, nullptr);
    MainWindow next(reread, placeholders);
    const plat::Rect restored = next.contentRect();
    EXPECT_EQ(restored.origin.x, 20);
    EXPECT_EQ(restored.origin.y, 10);
    EXPECT_EQ(restored.size.width, 800);
    EXPECT_EQ(restored.size.height, 640);
}

TEST_F(ShellTest, KeepAliveReachesTheEngineOnlyWhenRegistrationIsHealthy) {
    auto& app = launch();
    // Sets the count back so that checks made during the launch do not enter the numbers below.
    telephony.keepAliveChecks = 0;
    app.applicationDidBecomeActive();
    EXPECT_TRUE(app.sorvanta().isWindowActive());
    EXPECT_EQ(telephony.foregroundCalls, 1);
    EXPECT_EQ(telephony.keepAliveChecks, 1);
    // The check ran, but with the registration not healthy it must stop short of the engine.
    EXPECT_TRUE(engineKeepAlives.empty());

    telephony.registrationHealthy = true;
    plat::log::Capture log;
    app.applicationDidHide();
    EXPECT_EQ(telephony.keepAliveChecks, 2);
    EXPECT_EQ(engineKeepAlives, std::vector<int>{600});
    EXPECT_EQ(telephony.backgroundCalls, 1);
    const auto lines = log.lines();
    // The keep-alive has to be sent off before the engine is told of the background.
    EXPECT_LT(indexOf(lines, "dispatch keepAlive in global queue..."), indexOf(lines, "applicationDidEnterBackground()"));

    app.applicationDidResignActive();
    EXPECT_FALSE(app.sorvanta().isWindowActive());
}

// Goes through the application's own notices, where the test before calls the delegate directly.
// One check for becoming active and one for hiding make the two expected.
TEST_F(ShellTest, ApplicationNoticesReachTheDelegate) {
    launch();
    telephony.keepAliveChecks = 0;
    plat::synth::becomeApplicationActive();
    EXPECT_EQ(telephony.foregroundCalls, 1);
    plat::synth::hideApplication();
    EXPECT_EQ(telephony.backgroundCalls, 1);
    EXPECT_EQ(telephony.keepAliveChecks, 2);
}

TEST_F(ShellTest, NetworkChangesRunTheKeepAliveOnTheMainThread) {
    launch();
    // Drops the threads noted during the launch, so the loop below looks only at checks that
    // follow the change.
    telephony.checkThreads.clear();
    plat::log::Capture log;
    // The routing thread reports changes from its own thread.
    std::thread([] { plat::NetworkReachability::shared().noteChange(); }).join();
    ASSERT_TRUE(uitest::pumpUntil([&] { return log.contains("有网"); }));  // "没有网" holds it too
    ASSERT_FALSE(telephony.checkThreads.empty());
    // This test runs on the main thread, so its own id is the one each check must have, although
    // the change was reported from another thread.
    for (const auto& thread : telephony.checkThreads) EXPECT_EQ(thread, std::this_thread::get_id());

    // Every change counts, a report of no network too.
    plat::log::Capture second;
    // The count is taken just before the call, as the wait above may have let through more than
    // one check.
    const size_t checks = telephony.checkThreads.size();
    delegate->networkStatusChanged(plat::ReachabilityStatus::NotReachable);
    EXPECT_TRUE(second.contains("网络不可达"));
    EXPECT_TRUE(second.contains("没有网"));
    EXPECT_EQ(telephony.checkThreads.size(), checks + 1);
}

TEST_F(ShellTest, QuitWithAWaitingMessageIsDeferredOnceAndSavesItAsFailed) {
    auto& app = launch();
    store->setUserid(1);
    const int32_t row = store->insertMessagesTab(1, "local", "remote", 0, 1, 1, 1700000000, std::string("100"),
                                                std::string("100"), std::string("hello"), std::nullopt, 0, "");
    // A row number above zero shows that the insert worked; the waiting message and the query
    // below both depend on it.
    ASSERT_GT(row, 0);
    chat->addWaitingMessage(row);

    // The waiting message makes the first request answer Cancel. The quit then comes by itself
    // once the message is saved as failed, and a later request gets Now because nothing is waiting
    // any more.
    EXPECT_EQ(app.applicationShouldTerminate(), lumoro::AppDelegate::TerminateReply::Cancel);
    EXPECT_TRUE(terminations.empty());
    ASSERT_TRUE(uitest::pumpUntil([&] { return !terminations.empty(); }));
    EXPECT_EQ(terminations, std::vector<int>{0});
    auto rows = store->searchMessagesTab(lumoro::SqlQuery{"SELECT * FROM MessagesTab WHERE ID = ?", {int64_t{row}}});
    ASSERT_TRUE(rows && rows->size() == 1);
    EXPECT_EQ(rows->front().msgState, lumoro::StandInChat::kFailedState);
    EXPECT_EQ(app.applicationShouldTerminate(), lumoro::AppDelegate::TerminateReply::Now);
}

// Ctrl+Q in a window without the menu bar (a call window's kind) quits as
// the menu's shortcut does; the quit ends the calls and the registrations
// (the SIP tear-down) before the process ends, once. Other Ctrl keys there
// pass.
TEST_F(ShellTest, CtrlQQuitsFromAWindowWithoutTheMenuAfterTheSipTearDown) {
    auto& app = launch();
    app.initializeMainWindow();
    // Never given a menu, so a menu shortcut cannot be what answers Ctrl-Q here.
    plat::Window callWindowLike(plat::Rect(0, 0, 600, 140));
    callWindowLike.makeKeyAndOrderFront();
    plat::synth::keyDown(callWindowLike, plat::KeyCode::W, plat::ModifierFlag::Command);
    uitest::pumpFor(0.05);
    EXPECT_TRUE(terminations.empty());
    EXPECT_EQ(telephony.tearDowns, 0);

    plat::synth::keyDown(callWindowLike, plat::KeyCode::Q, plat::ModifierFlag::Command);
    ASSERT_TRUE(uitest::pumpUntil([&] { return !terminations.empty(); }));
    EXPECT_EQ(terminations, std::vector<int>{0});
    EXPECT_EQ(telephony.tearDowns, 1);
    // A second request after the quit must neither tear the calls down again nor record another
    // end.
    app.terminate();
    EXPECT_EQ(telephony.tearDowns, 1);
    EXPECT_EQ(terminations.size(), 1u);
}

}  // namespace
}  // namespace apptest
