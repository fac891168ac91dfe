/*
 * Keeps what is known about one call as a JSON object of fields plus a separate map of views, both
 * guarded by one mutex. Readers get copies, so a value stays usable after another thread changes
 * the record. The typed readers go through value() and fall back to a default when a field is
 * missing or has another type. A snapshot of both maps can be packed as user info for
 * notifications.
 */
#include "telephony/CallRecord.h"

namespace lumoro {

// Anything but an object is replaced by an empty one, so the key lookups below have an object to
// work on.
CallRecord::CallRecord(plat::Value fields) : fields_(fields.is_object() ? std::move(fields) : plat::Value::object()) {}

bool CallRecord::has(const std::string& key) const {
    std::lock_guard guard(mutex_);
    return fields_.contains(key) || views_.count(key) != 0;
}

plat::Value CallRecord::value(const std::string& key) const {
    std::lock_guard guard(mutex_);
    auto found = fields_.find(key);
    return found == fields_.end() ? plat::Value() : *found;
}

std::string CallRecord::text(const std::string& key) const {
    const plat::Value v = value(key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number()) return std::to_string(v.get<double>());
    return {};
}

// Text is read up to its first non-digit: "12ab" gives 12, while "" or "ab" throws and ends in the
// fallback.
int64_t CallRecord::integer(const std::string& key, int64_t fallback) const {
    const plat::Value v = value(key);
    if (v.is_number()) return v.get<int64_t>();
    if (v.is_string()) {
        try {
            return std::stoll(v.get<std::string>());
        } catch (...) {
        }
    }
    return fallback;
}

void CallRecord::set(const std::string& key, plat::Value value) {
    std::lock_guard guard(mutex_);
    fields_[key] = std::move(value);
}

void CallRecord::remove(const std::string& key) {
    std::lock_guard guard(mutex_);
    fields_.erase(key);
    views_.erase(key);
}

plat::Value CallRecord::fields() const {
    std::lock_guard guard(mutex_);
    return fields_;
}

plat::ViewPtr CallRecord::view(const std::string& key) const {
    std::lock_guard guard(mutex_);
    auto found = views_.find(key);
    return found == views_.end() ? nullptr : found->second;
}

void CallRecord::setView(const std::string& key, plat::ViewPtr view) {
    std::lock_guard guard(mutex_);
    if (view) {
        views_[key] = std::move(view);
    } else {
        views_.erase(key);
    }
}

// Fields and views are copied under one lock, so they show the same moment; the record itself goes
// along for observers that need later changes.
UserInfoPtr CallRecord::userInfoFor(const std::shared_ptr<CallRecord>& record) {
    if (!record) return nullptr;
    auto info = std::make_shared<UserInfo>();
    std::lock_guard guard(record->mutex_);
    for (auto it = record->fields_.begin(); it != record->fields_.end(); ++it) info->set(it.key(), plat::Value(*it));
    for (const auto& [key, view] : record->views_) info->set(key, view);
    info->set(kRecordKey, record);
    return info;
}

}  // namespace lumoro
