#pragma once
// The file utilities' host in the running program: their alerts (the size
// alert of files of 1 GiB or more, the refused files of a drop) show as
// alerts on the main window instead of only in the log, and files are
// chosen in the platform's open dialog on the key window. Everything else
// is the base host's.

#include "foundation/FileUtilsHost.h"

namespace lumoro {

class ShellFileUtilsHost : public FileUtilsHost {
public:
    void alert(const std::string& title, const std::string& text) override;
    void runOpenPanel(const std::vector<std::string>& allowedExtensions,
                      std::function<void(std::vector<std::filesystem::path>)> chosen) override;
    UnsetLinks missing() const override;
};

}  // namespace lumoro
