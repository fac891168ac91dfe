#pragma once
// What the REST client needs of the numbered local folders that the
// business-card utilities keep: the path of one folder by its kind. The
// application hands the client the real folder set; the client creates
// nothing itself.

#include <filesystem>

namespace lumoro {

class LocalFolderSet {
public:
    static constexpr int kVoicemail = 10;
    static constexpr int kDomainController = 11;

    virtual ~LocalFolderSet() = default;
    // The folder of that kind, or an empty path for a kind it does not know.
    virtual std::filesystem::path folderPathForFileType(int kind) const = 0;
};

}  // namespace lumoro
