/*
 * Keeps a replaceable callback that supplies the main window; until one is set, the lookup returns
 * null.
 */
#include "uikit/text/OVMainWindowSource.h"

#include <utility>

namespace lumoro {
namespace {
MainWindowSource& source() {
    static MainWindowSource installed;
    return installed;
}
}  // namespace

void setMainWindowSource(MainWindowSource s) { source() = std::move(s); }

plat::Window* applicationMainWindow() { return source() ? source()() : nullptr; }

}  // namespace lumoro
