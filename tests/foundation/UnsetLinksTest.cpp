// Naming the links a holder was not given, and the one line logged where
// work is skipped for want of one: never with the text the work was about.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "foundation/FileUtilsHost.h"
#include "foundation/UnsetLinks.h"
#include "platform/core/Log.h"

namespace lumoro {
namespace {

TEST(UnsetLinksTest, OnlyEmptyLinksAreNamedAndANestedHolderIsNamedThroughItsMember) {
    UnsetLinks unset;
    noteUnset(unset, "Links.pointer", std::shared_ptr<int>());
    noteUnset(unset, "Links.function", std::function<void()>());
    noteUnset(unset, "Links.setPointer", std::make_shared<int>(1));
    noteUnset(unset, "Links.setFunction", std::function<void()>([] {}));
    noteUnset(unset, UnsetLinks{"InnerLinks.shell", "InnerLinks.directory"}, "Links.inner");
    noteUnset(unset, UnsetLinks{"Other.member"});
    EXPECT_EQ(unset, (UnsetLinks{"Links.pointer", "Links.function", "Links.inner.shell", "Links.inner.directory",
                                 "Other.member"}));
}

TEST(UnsetLinksTest, TheBaseFileHostNamesItsOperationsAndLogsTheSkippedLinkWithoutItsAddress) {
    FileUtilsHost::install(nullptr);
    const UnsetLinks unset = FileUtilsHost::current()->missing();
    EXPECT_NE(std::find(unset.begin(), unset.end(), "FileUtilsHost.openURL"), unset.end());
    plat::log::Capture capture;
    FileUtilsHost::current()->openURL("https://example.test/private?token=s3cret", false);
    EXPECT_TRUE(capture.contains("unset link: FileUtilsHost.openURL: opening a link")) << capture.joined();
    EXPECT_FALSE(capture.contains("s3cret")) << capture.joined();
}

}  // namespace
}  // namespace lumoro
