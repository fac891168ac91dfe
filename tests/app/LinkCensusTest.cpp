// The sign-in's census of unset links: every holder's names, sorted and
// each once, asked when the line is written, with the process-wide
// installers among them.

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "app/LinkCensus.h"
#include "chat/ui/messagecells/MessageMediaViewer.h"
#include "platform/core/Log.h"

namespace lumoro {
namespace {

// Does nothing when asked to show; it is there only so that a viewer counts as installed.
class ShownFiles : public MessageMediaViewer {
public:
    void show(const std::shared_ptr<MessageTableItem>&, const std::filesystem::path&) override {}
};

bool holds(const UnsetLinks& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(LinkCensusTest, NamesEachUnsetLinkOnceInOrderAndAsksItsHoldersWhenItReports) {
    LinkCensus census;
    bool wired = false;
    // The two holders share ALinks.early, and this one names Z before A, so a single census shows
    // both the sorting and the removal of the double.
    census.add([] { return UnsetLinks{"ZLinks.late", "ALinks.early"}; });
    // Reads the flag on each call, so changing it later shows whether the census asks again or
    // keeps old answers.
    census.add([&wired] { return wired ? UnsetLinks{} : UnsetLinks{"ALinks.early", "MLinks.wired"}; });
    // The viewer is process-wide; clearing it makes its name unset, whatever ran before.
    MessageMediaViewer::install(nullptr);

    UnsetLinks names = census.unset();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::count(names.begin(), names.end(), "ALinks.early"), 1);
    EXPECT_TRUE(holds(names, "MLinks.wired"));
    EXPECT_TRUE(holds(names, "MessageMediaViewer.install"));

    wired = true;
    MessageMediaViewer::install(std::make_shared<ShownFiles>());
    plat::log::Capture capture;
    census.report();
    names = census.unset();
    EXPECT_FALSE(holds(names, "MLinks.wired"));
    EXPECT_FALSE(holds(names, "MessageMediaViewer.install"));
    EXPECT_EQ(capture.count("links left unset: "), 1u) << capture.joined();
    // The comma shows that names are joined in one line, with another following this one.
    EXPECT_TRUE(capture.contains("ALinks.early, ")) << capture.joined();
    MessageMediaViewer::install(nullptr);
}

}  // namespace
}  // namespace lumoro
