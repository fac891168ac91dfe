/*
 * Keeps a window's size and origin in the user defaults, as JSON text stored as bytes under
 * kKeyPrefix plus the window's name. save() writes what archive() makes and find() reads it back
 * through unarchive(), so the two must agree on the keys name, size and origin.
 */
#include "app/SVWindowArchiver.h"

#include "platform/core/Log.h"
#include "platform/core/Value.h"

namespace lumoro {

namespace {

// A missing key or anything but two numbers gives zeros, so one bad pair does not spoil the other:
// a size of [800, 600] with an origin of [5] reads as 800 by 600 at 0, 0.
std::pair<double, double> pairOf(const plat::Value& archive, const char* key) {
    auto it = archive.find(key);
    if (it == archive.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
        return {0, 0};
    return {(*it)[0].get<double>(), (*it)[1].get<double>()};
}

}  // namespace

SVWindowArchiver::SVWindowArchiver(std::string name, plat::UserDefaults& defaults)
    : name_(std::move(name)), defaults_(&defaults) {}

std::string SVWindowArchiver::archive() const {
    plat::Value value{{"size", {size_.width, size_.height}}, {"origin", {origin_.x, origin_.y}}, {"name", name_}};
    return plat::writeJson(value);
}

std::optional<SVWindowArchiver> SVWindowArchiver::unarchive(const std::string& text, plat::UserDefaults& defaults) {
    std::optional<plat::Value> read = plat::readJson(text);
    if (!read || !read->is_object()) return std::nullopt;
    const plat::Value& value = *read;
    auto name = value.find("name");
    SVWindowArchiver saver(name != value.end() && name->is_string() ? name->get<std::string>() : std::string(),
                           defaults);
    auto [width, height] = pairOf(value, "size");
    auto [x, y] = pairOf(value, "origin");
    saver.size_ = {width, height};
    saver.origin_ = {x, y};
    return saver;
}

std::shared_ptr<SVWindowArchiver> SVWindowArchiver::find(const std::string& name, plat::UserDefaults& defaults) {
    const std::string key = kKeyPrefix + name;
    // Null stands both for nothing saved and for text that is not a JSON object.
    if (!defaults.has(key)) return nullptr;
    const std::vector<uint8_t> bytes = defaults.data(key);
    auto saver = unarchive(std::string(bytes.begin(), bytes.end()), defaults);
    if (!saver) {
        LUM_LOG_ERROR("the saved frame \"%s\" does not read back; using the default", name.c_str());
        return nullptr;
    }
    return std::make_shared<SVWindowArchiver>(std::move(*saver));
}

void SVWindowArchiver::save() {
    // Without a name the key would be the bare prefix, shared by the unnamed windows.
    if (name_.empty()) return;
    const std::string text = archive();
    defaults_->setData(kKeyPrefix + name_, std::vector<uint8_t>(text.begin(), text.end()));
    defaults_->synchronize();
}

}  // namespace lumoro
