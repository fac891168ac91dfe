#pragma once
// The application shell's wiring: the arguments and the process, the single
// instance, the application object, the delegate's context, the run and the
// quit. What the other subsystems' wiring made comes in as their structs.

#include <memory>
#include <optional>
#include <string>

#include "app/AfterFirstFrame.h"
#include "app/ProfileToolbarScreens.h"
#include "app/LinkCensus.h"
#include "app/ShellContext.h"
#include "app/SignInSteps.h"
#include "platform/core/SingleInstance.h"
#include "platform/ui/Application.h"

namespace plat {
class UserDefaults;
}

namespace lumoro::wiring {

struct CardsAndMedia;
struct Telephony;
struct Cameras;
struct ChatShell;
struct Calls;
struct Conferences;
struct Account;
struct Conversations;
struct CallHistory;

struct Arguments {
    bool version = false;
    bool firstFrame = false;
    std::optional<std::string> link;
};

Arguments readArguments(int argc, char** argv);
// Prints the version line; the process's exit status.
int printVersion();
// Termination signals taken by a thread of their own, the session bus
// refused when absent, the defaults registered. The user defaults.
plat::UserDefaults& prepareProcess();
// This copy's single instance; none when the link went to the running copy.
std::unique_ptr<plat::SingleInstance> claimSingleInstance(const Arguments& arguments);
// The data folder's lock, taken before any store opens and held to the end
// of the process: one copy per data folder, whatever runtime folder each
// sees. A copy that finds it taken hands its link to the holder when it can
// reach it; else it is refused, `why` saying so.
struct DataFolderClaim {
    enum class State { Claimed, HandedOver, Refused } state = State::Claimed;
    std::string why;
};
DataFolderClaim claimDataFolder(const plat::SingleInstance& instance, const Arguments& arguments);
// Tells the user in a window why this copy cannot run, and ends it: its exit status.
int refuseSecondCopy(int& argc, char** argv, const DataFolderClaim& claim);

// The application object and what the shell runs at sign-in and after the first frame.
struct Application {
    std::unique_ptr<plat::Application> app;
    SignInSteps signedIn;
    // The links left unset, logged once each sign-in has made its screens.
    LinkCensus census;
    AfterFirstFrame afterFirstFrame;
};
// `argc` is kept by the application object: main's own.
Application startApplication(int& argc, char** argv);

// The census's holders, asked at each sign-in.
void countLinks(LinkCensus& census, const Calls& calls, const Telephony& telephony, const Conferences& conferences,
                const Conversations& conversations);

// The delegate's context over what the subsystems made.
struct Shell {
    std::unique_ptr<ProfileToolbarScreens> toolbarScreens;
    ShellContext context;
};
Shell makeShell(Application& application, plat::UserDefaults& defaults, const CardsAndMedia& media,
                Telephony& telephony, Cameras& cameras, ChatShell& chat, const Calls& calls,
                const Conferences& conferences, Account& account, CallHistory& history);

// The delegate launched with the launch link, the main loop until the quit
// rule ends it, then the windows and prompts let go while the application
// exists. The loop's exit status.
int run(Application& application, Shell& shell, plat::SingleInstance& instance, const Arguments& arguments,
        Telephony& telephony);

// What waits to be written reaches its files; the process's exit status.
int quit(int status, plat::UserDefaults& defaults);

}  // namespace lumoro::wiring
