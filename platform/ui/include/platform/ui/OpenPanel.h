#pragma once
// The open dialog: lets the user choose existing files, by browsing or by
// typing a path into its name field. Shown window-modal on a window (or
// application-modal without one); returns at once and answers once, with
// the chosen paths, or not at all on cancel.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace plat {

class Window;

class OpenPanel {
public:
    using Chosen = std::function<void(std::vector<std::filesystem::path>)>;

    // `types` are extensions without the dot; empty allows any file.
    static void choose(Window* parent, const std::vector<std::string>& types, Chosen chosen);
};

}  // namespace plat
