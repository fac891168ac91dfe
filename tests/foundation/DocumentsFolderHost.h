#pragma once
// A file utilities' host whose documents folder is the one it is given, as
// the user's settings name one; it leaves the rest to the base class. For the
// tests of whatever stores received documents there.

#include <filesystem>
#include <utility>

#include "foundation/FileUtilsHost.h"

namespace foundationtest {

class DocumentsFolderHost : public lumoro::FileUtilsHost {
public:
    explicit DocumentsFolderHost(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::filesystem::path documentsFolder() const override { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace foundationtest
