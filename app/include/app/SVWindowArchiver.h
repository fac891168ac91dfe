#pragma once
// A named origin and size kept in the user defaults across launches, under
// "window_saver_" followed by the name: the main window keeps its frame in
// one ("MainWindow"), the main view the left pane's ("conversation").
//
// The stored value is the archive of the saver: the JSON text of its keys
// "size" ([width, height]), "origin" ([x, y]) and "name", kept as data.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/UserDefaults.h"
#include "platform/ui/Geometry.h"

namespace lumoro {

class SVWindowArchiver {
public:
    static constexpr const char* kKeyPrefix = "window_saver_";

    // A saver of that name with size and origin zero.
    explicit SVWindowArchiver(std::string name, plat::UserDefaults& defaults = plat::UserDefaults::standard());

    // The saver stored under the name, or none when nothing is stored or the
    // value does not read back.
    static std::shared_ptr<SVWindowArchiver> find(const std::string& name,
                                                  plat::UserDefaults& defaults = plat::UserDefaults::standard());

    // Writes the saver under its key and synchronises the defaults; a saver
    // without a name writes nothing.
    void save();

    const std::string& requiredName() const { return name_; }
    plat::Size size() const { return size_; }
    void setSize(plat::Size size) { size_ = size; }
    plat::Point origin() const { return origin_; }
    void setOrigin(plat::Point origin) { origin_ = origin; }

    std::string archive() const;
    // Missing keys give zero values and no name; text that is no archive gives none.
    static std::optional<SVWindowArchiver> unarchive(const std::string& text, plat::UserDefaults& defaults);

private:
    std::string name_;
    plat::Size size_;
    plat::Point origin_;
    plat::UserDefaults* defaults_;
};

}  // namespace lumoro
