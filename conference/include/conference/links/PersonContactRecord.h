#pragma once
// A contact offered for selection, as a conference member is made from it:
// a company contact (with its directory user) or a person of the address
// book. The directory code owns the contacts; members only read them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "platform/ui/Image.h"
#include "store/DirectoryUserRecord.h"

namespace lumoro {

class PersonContactRecord {
public:
    virtual ~PersonContactRecord() = default;
    virtual bool isCompany() const = 0;
    virtual int32_t ID() const = 0;
    // The address-book person's id.
    virtual int32_t abid() const = 0;
    virtual std::optional<std::string> lumoroid() const = 0;
    virtual std::optional<std::string> name() const = 0;
    virtual std::optional<std::string> headimage() const = 0;
    virtual plat::ImagePtr picture() const = 0;
    // The company directory user of a company contact.
    virtual std::shared_ptr<const DirectoryUserRecord> user() const = 0;
    // Lists of objects with "phone" and with "email".
    virtual plat::Value phones() const = 0;
    virtual plat::Value emails() const = 0;
};

}  // namespace lumoro
