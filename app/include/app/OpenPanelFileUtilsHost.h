#pragma once
// The file utilities' host in the program, as far as it is built: open
// panels are the platform's open dialog on the key window; the rest is the
// base host's.

#include "foundation/FileUtilsHost.h"

namespace lumoro {

class OpenPanelFileUtilsHost : public FileUtilsHost {
public:
    void runOpenPanel(const std::vector<std::string>& allowedExtensions,
                      std::function<void(std::vector<std::filesystem::path>)> chosen) override;
};

}  // namespace lumoro
