#pragma once
// A platform alert that hands the pressed button's return code (1000 for
// the first added button, 1001 for the next, ...) to a kept callback, shown
// as a sheet on the application's main window.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Alert.h"

namespace lumoro {

class BlockAlert : public plat::Alert, public std::enable_shared_from_this<BlockAlert> {
public:
    using Block = std::function<void(long returnCode)>;

    // Informational; no buttons until the caller adds them.
    static std::shared_ptr<BlockAlert> alertWithMessageText(const std::string& message, const std::string& info,
                                                            Block block);
    // A sheet on the main window; without a main window a window of its own
    // (showAsWindow), so the question is still asked.
    void show();
    // A window of its own, application-modal, that returns at once: the
    // callback gets the code when a button is pressed (or kModalAbort when the
    // window is closed), and the alert keeps itself alive until then.
    void showAsWindow();
    const Block& blockAction() const { return block_; }
    void testDatabaseConnectionDidEnd(long returnCode);

private:
    Block block_;
};

}  // namespace lumoro
