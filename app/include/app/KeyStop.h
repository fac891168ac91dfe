#pragma once
// One stop of the keyboard in the main window, as Tab goes round them: what
// takes the keys, the view its focus ring surrounds, and its name.

namespace plat {
class Responder;
class View;
}  // namespace plat

namespace lumoro {

struct KeyStop {
    plat::Responder* responder = nullptr;
    plat::View* ring = nullptr;
    const char* name = "";  // for the log
};

}  // namespace lumoro
