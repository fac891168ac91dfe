/*
 * Passes unhandled events, cursor updates and commands to the next responder, so they climb the
 * chain until an override takes them. At its end an event is dropped, while a command returns
 * false to tell the sender nobody took it.
 */
#include "platform/ui/Responder.h"

namespace plat {

#define PASS_ON(name)                                   \
    void Responder::name(const Event& e) {              \
        if (Responder* next = nextResponder()) next->name(e); \
    }
PASS_ON(mouseDown)
PASS_ON(mouseUp)
PASS_ON(mouseDragged)
PASS_ON(mouseMoved)
PASS_ON(mouseEntered)
PASS_ON(mouseExited)
PASS_ON(rightMouseDown)
PASS_ON(rightMouseUp)
PASS_ON(scrollWheel)
PASS_ON(keyDown)
PASS_ON(keyUp)
#undef PASS_ON

void Responder::cursorUpdate(const Event* e) {
    if (Responder* next = nextResponder()) next->cursorUpdate(e);
}

bool Responder::doCommand(const std::string& selector) {
    if (Responder* next = nextResponder()) return next->doCommand(selector);
    return false;
}

}  // namespace plat
