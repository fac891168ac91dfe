#pragma once
// The call-center windows' alerts: sheets on the frontmost window of the
// main window's sheet chain (a sheet open there does not swallow them),
// kept until a button ends them. Texts are localisation keys.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/screens/BlockAlert.h"

namespace lumoro::callcenter {

// "Alert.Error" over the informative text, with one button.
std::shared_ptr<BlockAlert> showError(const std::string& infoKey, const std::string& buttonKey = "Conference.OK");
// A message over an informative text with one button (the ring-group windows' notices).
std::shared_ptr<BlockAlert> showMessage(const std::string& messageKey, const std::string& infoKey,
                                        const std::string& buttonKey = "sure");
// A question answered by "Conference.OK" (runs `confirmed`) or "Conference.Cancel".
std::shared_ptr<BlockAlert> confirm(const std::string& messageKey, const std::string& infoKey,
                                    std::function<void()> confirmed);
// The alerts shown now, oldest first.
std::vector<std::shared_ptr<BlockAlert>> shownAlerts();

}  // namespace lumoro::callcenter
