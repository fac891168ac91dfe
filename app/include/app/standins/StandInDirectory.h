#pragma once
// The business-card utilities until they join: no company directory is
// cached, so only the records made up for service ids ("788", "799") and
// short extensions are known.

#include "app/neighbours/ShellDirectory.h"

namespace lumoro {

class MadeUpDirectoryUser : public DirectoryUserRecord {
public:
    explicit MadeUpDirectoryUser(std::string id) : id_(std::move(id)) {}
    std::string lumUserId() const override { return id_; }

private:
    std::string id_;
};

class StandInDirectory : public ShellDirectory {
public:
    std::shared_ptr<const DirectoryUserRecord> getUserInfo(const std::string& idOrExtension) override;
    void clearSignedInUser() override {}
    void clearCompanyDirectory() override {}
};

}  // namespace lumoro
