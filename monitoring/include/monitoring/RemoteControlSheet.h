#pragma once
// Opens the monitoring-box restart sheet (`remoteControl`) as a sheet of the
// main window (a window of its own when the main window has a sheet
// already); its Done button closes it. The sheet is kept until it closes.

#include <memory>

namespace lumoro {

class lumRestfulAPI;
class remoteControl;

std::shared_ptr<remoteControl> openRemoteControlSheet(lumRestfulAPI* api);

}  // namespace lumoro
