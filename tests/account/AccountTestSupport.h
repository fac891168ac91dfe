#pragma once
// Shared pieces of the sign-up tests: a window holding one view, a login
// controller that records what the views ask of it, and typing helpers that
// go through the window's field editor as the keyboard does.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "account/signup/SignUpLoginController.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "uitest/UiTestEnvironment.h"

namespace accounttest {

struct RecordingController : lumoro::SignUpLoginController {
    int getSMSCodeCalls = 0, backEditCalls = 0, signInCalls = 0, sendSmsCalls = 0, callRequests = 0;
    float lastBackEditDuration = 0;
    std::function<void()> onSignIn;
    void getSMSCode() override { ++getSMSCodeCalls; }
    void performBackEditAnimation(float duration) override {
        ++backEditCalls;
        lastBackEditDuration = duration;
    }
    void signIn() override {
        ++signInCalls;
        if (onSignIn) onSignIn();
    }
    void sendSmsCode() override { ++sendSmsCalls; }
    void sendCallRequest() override { ++callRequests; }
};

// A shown window with `view` in its content view at the view's frame.
struct Host {
    explicit Host(plat::Size size = {500, 400}) : window(plat::Rect({100, 100}, size)) { window.makeKeyAndOrderFront(); }
    void add(const std::shared_ptr<plat::View>& view) { window.contentView()->addSubview(view); }
    plat::FieldEditor* editor() { return window.fieldEditor(false); }
    bool focus(plat::Responder* responder) { return window.makeFirstResponder(responder); }
    // Types into whatever field is being edited.
    void type(const std::string& text) {
        ASSERT_NE(editor(), nullptr);
        editor()->insertText(text);
    }
    void paste(const std::string& text) {
        plat::Pasteboard::general().setString(text);
        ASSERT_NE(editor(), nullptr);
        editor()->paste();
    }
    bool command(const std::string& selector) { return editor() && editor()->doCommand(selector); }
    plat::Window window;
};

// Lets the steps queued on the main queue run, and the steps they queue in
// turn: on a loaded machine the time alone can pass before a second step runs.
inline void settle(double seconds = 0.05) {
    uitest::pumpFor(seconds);
    for (int round = 0; round < 4; ++round) {
        auto ran = std::make_shared<bool>(false);
        plat::dispatchMain([ran] { *ran = true; });
        uitest::pumpUntil([ran] { return *ran; }, 10);
    }
}

inline std::filesystem::path dataFile(const std::string& name) { return std::filesystem::path(LUMORO_TEST_DATA_DIR) / name; }

// Where the screenshots of the screens go.
inline std::filesystem::path screenshotFolder() {
    std::filesystem::path folder = std::filesystem::path(LUMORO_BINARY_DIR) / "screenshots" / "account";
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace accounttest
