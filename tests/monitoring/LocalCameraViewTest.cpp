// The switch-camera popover's camera list over a real store: its layout
// buttons by the number of cameras, the preview choice each makes, and the
// on/off switch of a row kept in the local camera table.

#include <gtest/gtest.h>

#include <memory>

#include "CameraTelephony.h"
#include "monitoring/LocalCameraView.h"
#include "monitoring/ShowLocalCameraToolbarViewController.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "testsupport/TestEnvironment.h"

namespace monitoringtest {
namespace {

using lumoro::LocalCameraView;

class LocalCameraViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<lumoro::sqlBase>(dir.path(),
                                                  lumoro::SecretStore::openFile(dir / "s.dat", dir / "s.key"));
    }
    std::shared_ptr<LocalCameraView> makeView(int cameras)
    {
        telephony.entries = CameraTelephony::cameras(cameras);
        LocalCameraView::Links links{&telephony, store.get(), [this](int index) { shown.push_back(index); }};
        screen = lumoro::OVViewController::make<lumoro::ShowLocalCameraToolbarViewController>(
            plat::Rect{0, 0, 320, 230}, links);
        screen->clear();
        screen->view();
        return screen->localCameraView();
    }
    std::string stored(const std::string& url)
    {
        const auto rows = store->findCamera(url);
        return rows.empty() ? "<none>" : rows.front().at("cameraEnable").get<std::string>();
    }

    testsupport::TempDir dir;
    std::unique_ptr<lumoro::sqlBase> store;
    CameraTelephony telephony;
    std::vector<int> shown;
    std::shared_ptr<lumoro::ShowLocalCameraToolbarViewController> screen;
};

TEST_F(LocalCameraViewTest, LayoutButtonsFollowTheNumberOfCameras)
{
    struct Case {
        int cameras;
        std::vector<bool> visible;  // grid, then cameras 0 to 3
    } cases[] = {
        {0, {true, false, false, false, false}}, {1, {true, true, false, false, false}},
        {3, {true, true, true, true, false}},    {4, {true, true, true, true, true}},
        {5, {true, false, false, false, false}}, {6, {true, false, false, false, false}},
    };
    for (const auto& c : cases) {
        auto view = makeView(c.cameras);
        ASSERT_EQ(view->layoutButtons().size(), 5u);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(!view->layoutButtons()[i]->isHidden(), c.visible[i]) << c.cameras << " cameras, button " << i;
        EXPECT_EQ(view->onvifArray().size(), size_t(c.cameras));
        EXPECT_EQ(view->onvifTableView()->numberOfRows(), size_t(c.cameras));
    }
}

TEST_F(LocalCameraViewTest, EachLayoutButtonShowsTheGridOrItsCamera)
{
    auto view = makeView(4);
    for (const auto& button : view->layoutButtons()) button->click();
    EXPECT_EQ(shown, (std::vector<int>{-1, 0, 1, 2, 3}));
    shown.clear();
    auto three = makeView(3);
    three->layoutButtons()[3]->click();
    EXPECT_EQ(shown, std::vector<int>{2}) << "button 3 shows camera 2";
}

TEST_F(LocalCameraViewTest, TheSwitchKeepsTheCameraInTheStore)
{
    const auto entries = CameraTelephony::cameras(2);
    store->insertCamera(entries[0].url, "1", "0", "");
    auto view = makeView(2);
    view->setFrame(plat::Rect{0, 0, 320, 230});
    view->onvifTableView()->setFrame(plat::Rect{0, 0, 320, 150});
    view->onvifTableView()->reloadData();
    lumoro::OVImageButton* on = view->switchOfRow(0);
    lumoro::OVImageButton* unstored = view->switchOfRow(1);
    ASSERT_TRUE(on && unstored);
    // Both switches lie within the popover.
    EXPECT_LE(on->frame().origin.x + on->frame().size.width, 320);
    const auto image = [](lumoro::OVImageButton& b) { return b.backgroundImage(lumoro::OVImageButton::State::Normal); };
    const auto openImage = image(*on);
    const auto closedImage = image(*unstored);
    ASSERT_TRUE(openImage && closedImage);
    EXPECT_NE(openImage, closedImage);

    on->click();
    EXPECT_EQ(stored(entries[0].url), "0");
    EXPECT_NE(image(*on), openImage);
    on->click();
    EXPECT_EQ(stored(entries[0].url), "1") << "off and on again";
    // A camera without a row is shown off and its switch adds none.
    unstored->click();
    EXPECT_EQ(stored(entries[1].url), "<none>");
}

}  // namespace
}  // namespace monitoringtest
