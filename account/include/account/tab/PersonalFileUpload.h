#pragma once
// The account tab's "upload file": every chosen file goes on its own to the
// user's personal document store (folder "user", description "personal"),
// and each reply ends in an alert. A transport failure is only logged. A file
// that vanished, cannot be read or is empty is not sent; the user is told.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumoro {

class lumRestfulAPI;

class PersonalFileUpload {
public:
    // Shows an alert with a message and an informative text (both already localised).
    using AlertPresenter = std::function<void(const std::string& message, const std::string& info)>;

    explicit PersonalFileUpload(lumRestfulAPI& api, AlertPresenter alert = {});
    void upload(const std::vector<std::filesystem::path>& files);
    // The informational sheet on the main window with one "Conference.OK" button.
    static void showAlert(const std::string& message, const std::string& info);

private:
    void uploadOne(const std::filesystem::path& file);

    lumRestfulAPI& api_;
    AlertPresenter alert_;
};

}  // namespace lumoro
