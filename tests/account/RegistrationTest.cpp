// The photo well and the registration screen: pictures taken, too small,
// cancelled or not pictures at all; the context menu; the first-name check
// with its shake, the cleaned names, and the Return and Tab keys.

#include <gtest/gtest.h>

#include <fstream>

#include "AccountTestSupport.h"
#include "account/common/LocalizedText.h"
#include "account/registration/PictureCamera.h"
#include "account/registration/PictureTaker.h"
#include "account/registration/RegistrationAvatarView.h"
#include "account/registration/RegistrationViewController.h"
#include "foundation/FileUtilsHost.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"
#include "uitest/UiTestEnvironment.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/screens/OVNavigationController.h"

using namespace lumoro;
using accounttest::settle;

namespace {

// The host's open panel answers with a prepared file; alerts are recorded.
class PanelHost : public FileUtilsHost {
public:
    std::vector<std::filesystem::path> answer;
    std::vector<std::string> alerts;
    int panels = 0;
    void runOpenPanel(const std::vector<std::string>&,
                      std::function<void(std::vector<std::filesystem::path>)> chosen) override {
        ++panels;
        if (!answer.empty()) chosen(answer);
    }
    void alert(const std::string& title, const std::string& text) override { alerts.push_back(title + ": " + text); }
};

struct WellHost : accounttest::Host {
    testsupport::TempDir temp;
    std::shared_ptr<PanelHost> panel = std::make_shared<PanelHost>();
    std::shared_ptr<RegistrationAvatarView> well = RegistrationAvatarView::make({20, 20, 100, 100});
    WellHost() {
        FileUtilsHost::install(panel);
        add(well);
    }
    ~WellHost() { FileUtilsHost::install(nullptr); }
    std::filesystem::path picture(const std::string& name, plat::Size size) {
        std::filesystem::path file = temp.path() / name;
        plat::Image::filled(size, plat::Color::rgb255(40, 120, 200))->writePNG(file);
        return file;
    }
    void choose(const std::filesystem::path& file) {
        panel->answer = {file};
        well->photoTake();
    }
    std::vector<std::string> menuTitles() {
        std::vector<std::string> titles;
        plat::MenuPtr menu = well->photoMenu();
        for (const auto& item : menu->items()) titles.push_back(item->title());
        return titles;
    }
};

struct ScreenHost : accounttest::Host {
    std::shared_ptr<OVNavigationController> navigation;
    std::shared_ptr<RegistrationViewController> screen;
    std::vector<RegistrationDetails> signUps;
    ScreenHost() : accounttest::Host({600, 400}) {
        screen = OVViewController::make<RegistrationViewController>(plat::Rect(0, 0, 600, 400));
        screen->setSignUpBlock([this](const RegistrationDetails& d) { signUps.push_back(d); });
        screen->setPhoneNumber("+4915123456789");
        add(screen->view());
        screen->viewDidAppear(false);
    }
    SignUpTextField& first() { return *screen->firstNameTextField(); }
    SignUpTextField& last() { return *screen->lastNameTextField(); }
    bool shaking() { return first().layer() && !first().layer()->animationKeys().empty(); }
};

}  // namespace

TEST(RegistrationAvatarView, AcceptsPicturesOfAtLeastAHundredPoints) {
    WellHost host;
    EXPECT_FALSE(host.well->photo());
    EXPECT_FALSE(host.well->placeholderTextField()->isHidden());
    EXPECT_EQ(host.menuTitles(), std::vector<std::string>{localizedText("Registration.ChoosePhoto")});

    host.choose(host.picture("narrow.png", {99, 640}));
    EXPECT_FALSE(host.well->photo());
    host.choose(host.picture("big.png", {1280, 960}));
    ASSERT_TRUE(host.well->photo());
    // Kept whole, only scaled within 640 x 640; shown cut to the well's circle.
    EXPECT_EQ(host.well->photo()->size(), (plat::Size{640, 480}));
    EXPECT_EQ(host.well->image()->size(), (plat::Size{100, 100}));
    EXPECT_TRUE(host.well->placeholderTextField()->isHidden());
    host.well->snapshot()->writePNG(accounttest::screenshotFolder() / "6-photo-well.png");
    EXPECT_EQ(host.menuTitles(), (std::vector<std::string>{localizedText("Registration.ChangePhoto"),
                                                           localizedText("Registration.DeletePhoto")}));
    plat::ImagePtr photo = host.well->photo();
    host.choose(host.picture("small.png", {640, 99}));
    EXPECT_EQ(host.well->photo(), photo);
    host.well->pictureTakerValidated(PictureTaker::kReturnCancel, plat::Image::filled({300, 300}, plat::Color::black()));
    EXPECT_EQ(host.well->photo(), photo);

    // The mouse over a filled well changes nothing.
    plat::ImagePtr shown = host.well->image();
    host.well->mouseEntered(plat::Event{});
    EXPECT_EQ(host.well->image(), shown);
    EXPECT_TRUE(host.well->placeholderTextField()->isHidden());
}

TEST(RegistrationAvatarView, AFileThatIsNoPictureIsRefusedWithAnAlert) {
    WellHost host;
    std::filesystem::path fake = host.temp.path() / "photo.png";
    std::ofstream(fake) << "this is not a picture";
    host.choose(fake);
    EXPECT_FALSE(host.well->photo());
    ASSERT_EQ(host.panel->alerts.size(), 1u);
    EXPECT_EQ(host.panel->alerts[0],
              localizedText("Registration.NotAPicture") + ": " + localizedText("Registration.NotAPictureInfo"));
    // Cancelling the panel ends nothing.
    host.panel->answer.clear();
    host.well->photoTake();
    EXPECT_EQ(host.panel->panels, 2);
    EXPECT_FALSE(host.well->photo());
}

TEST(RegistrationAvatarView, RemovingThePhotoFadesTheCaptionInAndRestoresHover) {
    WellHost host;
    host.choose(host.picture("big.png", {300, 300}));
    ASSERT_TRUE(host.well->photo());
    // The context menu's second item deletes the photo.
    plat::MenuPtr menu = host.well->photoMenu();
    menu->itemAtIndex(1)->perform(menu->itemAtIndex(1));
    EXPECT_FALSE(host.well->photo());
    auto& caption = *host.well->placeholderTextField();
    EXPECT_FALSE(caption.isHidden());
    ASSERT_TRUE(caption.layer());
    EXPECT_EQ(caption.layer()->animationKeys(), std::vector<std::string>{"opacity"});
    ASSERT_TRUE(uitest::pumpUntil([&] { return !caption.wantsLayer(); }));
    host.well->mouseEntered(plat::Event{});
    EXPECT_EQ(caption.textColor(), plat::Color::rgb255(168, 168, 168));
    host.well->mouseExited(plat::Event{});
    EXPECT_EQ(caption.textColor(), plat::Color::rgb255(200, 200, 200));
}

TEST(RegistrationAvatarView, KeyboardTakesAndDeletesThePhoto) {
    WellHost host;
    host.panel->answer = {host.picture("big.png", {200, 200})};
    plat::Event space;
    space.type = plat::EventType::KeyDown;
    space.keyCode = plat::KeyCode::Space;
    host.well->keyDown(space);
    ASSERT_TRUE(host.well->photo());
    plat::Event del = space;
    del.keyCode = plat::KeyCode::Delete;
    host.well->keyDown(del);
    EXPECT_FALSE(host.well->photo());
}

TEST(RegistrationScreen, BlankFirstNameShakesTheField) {
    for (const char* blank : {"", "   ", " \n \n "}) {
        ScreenHost host;
        host.first().setStringValue(std::string(blank));
        host.screen->signUp();
        EXPECT_TRUE(host.shaking()) << '"' << blank << '"';
        EXPECT_TRUE(host.signUps.empty());
        ASSERT_TRUE(uitest::pumpUntil([&] { return !host.first().wantsLayer(); }));
    }
}

TEST(RegistrationScreen, NamesAreTrimmedEscapedAndOnOneLine) {
    ScreenHost host;
    host.first().setStringValue(std::string("  <b>Ann</b>\n"));
    host.last().setStringValue(std::string(" O'Neil <script> "));
    host.screen->signUp();
    EXPECT_FALSE(host.shaking());
    ASSERT_EQ(host.signUps.size(), 1u);
    EXPECT_EQ(host.signUps[0].firstName, "&lt;b&gt;Ann&lt;/b&gt;");
    EXPECT_EQ(host.signUps[0].lastName, "O'Neil &lt;script&gt;");
    EXPECT_EQ(host.signUps[0].phoneNumber, "+4915123456789");
    EXPECT_FALSE(host.signUps[0].photo);
}

TEST(RegistrationScreen, ReturnMovesOnAndSignsUpFromTheLastName) {
    ScreenHost host;
    ASSERT_NE(host.first().currentEditor(), nullptr);  // focused when it appears
    host.last().setStringValue(std::string("Smith"));
    EXPECT_TRUE(host.command("insertNewline:"));
    settle();
    ASSERT_NE(host.last().currentEditor(), nullptr);
    EXPECT_EQ(host.editor()->selectedRange(), (plat::TextRange{5, 0}));
    // Return in the last name with an empty first name shakes the first name.
    EXPECT_TRUE(host.command("insertNewline:"));
    EXPECT_TRUE(host.shaking());
    EXPECT_TRUE(host.signUps.empty());
    // Tab walks last name, photo well, first name.
    host.command("insertTab:");
    EXPECT_EQ(host.window.firstResponder(), host.screen->avatarImageView().get());
    plat::Event tab;
    tab.type = plat::EventType::KeyDown;
    tab.keyCode = plat::KeyCode::Tab;
    host.screen->avatarImageView()->keyDown(tab);
    EXPECT_NE(host.first().currentEditor(), nullptr);
    host.type("Ann");
    host.command("insertTab:");
    host.command("insertNewline:");
    ASSERT_EQ(host.signUps.size(), 1u);
    EXPECT_EQ(host.signUps[0].firstName, "Ann");
}

TEST(RegistrationScreen, LayoutAndBackButton) {
    ScreenHost host;
    auto panel = host.screen->containerView();
    EXPECT_EQ(panel->frame(), (plat::Rect{75, 50, 450, 300}));
    EXPECT_EQ(host.first().frame(), (plat::Rect{140, 185, 290, 20}));
    EXPECT_EQ(host.last().frame(), (plat::Rect{140, 135, 290, 20}));
    EXPECT_EQ(host.screen->avatarImageView()->frame(), (plat::Rect{6, 120, 100, 100}));
    EXPECT_EQ(host.screen->titleTextField()->frame().origin.y, 250);
    EXPECT_EQ(host.screen->registerButtonAndErrorView()->frame(), (plat::Rect{140, 40, 350, 40}));
    // The start button runs the check.
    host.screen->registerButtonAndErrorView()->textButton()->tapBlock()();
    EXPECT_TRUE(host.shaking());
}

namespace {

// A camera that can be unplugged; its still is larger than the taker's limit.
struct UnpluggableCamera : PictureCamera {
    bool plugged = true;
    bool available() const override { return plugged; }
    bool take(Taken taken) override {
        if (!plugged) return false;
        plat::dispatchMain([taken] { taken(plat::Image::filled({1280, 720}, plat::Color::rgb255(32, 64, 192))); });
        return true;
    }
};

}  // namespace

TEST(RegistrationAvatarView, WithACameraTheTakerAsksFirstAndACameraGoneMeanwhileKeepsThePhoto) {
    WellHost host;
    plat::setMainWindow(&host.window);
    auto camera = std::make_shared<UnpluggableCamera>();
    PictureCamera::install(camera);
    // The question is a sheet on the main window; Return presses its first button, the camera.
    auto answerWithTheCamera = [&] {
        plat::Window* question = plat::Sheet::attachedSheet(host.window);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->title(), localizedText("Picture.TakeOrChoose"));
        plat::synth::keyDown(*question, plat::KeyCode::Return);
    };
    host.well->photoTake();
    ASSERT_NO_FATAL_FAILURE(answerWithTheCamera());
    ASSERT_TRUE(uitest::pumpUntil([&] { return host.well->photo() != nullptr; }, 5));
    EXPECT_EQ(host.well->photo()->size(), (plat::Size{640, 360})) << "fitted into 640 x 640";
    EXPECT_EQ(host.panel->panels, 0);

    const plat::ImagePtr kept = host.well->photo();
    host.well->photoTake();
    camera->plugged = false;
    ASSERT_NO_FATAL_FAILURE(answerWithTheCamera());
    ASSERT_EQ(host.panel->alerts.size(), 1u);
    EXPECT_EQ(host.panel->alerts[0], localizedText("Picture.NoCamera") + ": " + localizedText("Picture.NoCameraInfo"));
    EXPECT_EQ(host.well->photo(), kept);
    // Without a camera the taker goes straight to the file.
    host.well->photoTake();
    EXPECT_EQ(host.panel->panels, 1);
    EXPECT_EQ(plat::Sheet::attachedSheet(host.window), nullptr);
    PictureCamera::install(nullptr);
    plat::setMainWindow(nullptr);
}
