#pragma once
// One stop of the keyboard in the main window, as Tab goes round them: what
// takes the keys, the view its focus ring surrounds (none: the stop marks
// itself), its name, and whether it takes its arrows, Return and Space
// itself (a toolbar button, the tab strip) rather than the panes.

namespace plat {
class Responder;
class View;
}  // namespace plat

namespace lumoro {

struct KeyStop {
    plat::Responder* responder = nullptr;
    plat::View* ring = nullptr;
    const char* name = "";  // for the log
    bool ownsKeys = false;
};

}  // namespace lumoro
