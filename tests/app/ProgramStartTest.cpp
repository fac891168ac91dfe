// What the loader opens before lumoro-phone's main(): every library named
// there is bound whole at each start, so those the login window does not
// need are linked in or opened on first use instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/TestEnvironment.h"

namespace apptest {
namespace {

TEST(ProgramStart, TheLoaderOpensNoLibraryTheLoginWindowDoesNotNeed) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "libraries are opened on first use on x86-64 builds only";
#endif
    const auto listing = testsupport::runCommand("LD_TRACE_LOADED_OBJECTS=1 '" LUMORO_APP_PATH "'");
    ASSERT_EQ(listing.status, 0) << listing.output;
    ASSERT_NE(listing.output.find("libQt6Widgets.so"), std::string::npos) << listing.output;
    std::vector<std::string> notAtStart = {"libsqlite3.so", "libre.so.",     "librem.so.",        "libspdlog.so",
                                           "libfmt.so",     "libyuv.so",     "libavcodec.so",     "libSDL2",
                                           "libcurl", "libsecret-1.so"};
#if !defined(LUMORO_UB_SANITIZED)
    // The undefined-behaviour sanitizer checks dynamic types, so a sanitized
    // build names the type information of the classes it checks: the
    // control server's base in the HTTP library (service/control/CMakeLists.txt)
    // and OpenCV's matrix operations (cv::MatOp), whose libraries then open
    // at start.
    notAtStart.insert(notAtStart.end(),
                      {"libcrypto.so", "libssl.so", "libcpp-httplib.so", "libopencv_core.so"});
#endif
    for (const std::string& library : notAtStart)
        EXPECT_EQ(listing.output.find(library), std::string::npos)
            << library << " is opened before main():\n" << listing.output;
}

}  // namespace
}  // namespace apptest
