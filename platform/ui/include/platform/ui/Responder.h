#pragma once
// The responder chain: an event a responder does not handle goes to the next.

#include <string>

#include "platform/ui/Event.h"

namespace plat {

class Responder {
public:
    virtual ~Responder() = default;

    virtual Responder* nextResponder() const { return next_; }
    void setNextResponder(Responder* next) { next_ = next; }

    virtual bool acceptsFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // Each passes the event on to the next responder unless overridden.
    virtual void mouseDown(const Event& e);
    virtual void mouseUp(const Event& e);
    virtual void mouseDragged(const Event& e);
    virtual void mouseMoved(const Event& e);
    virtual void mouseEntered(const Event& e);
    virtual void mouseExited(const Event& e);
    virtual void rightMouseDown(const Event& e);
    virtual void rightMouseUp(const Event& e);
    virtual void scrollWheel(const Event& e);
    virtual void keyDown(const Event& e);
    virtual void keyUp(const Event& e);
    virtual void cursorUpdate(const Event* e);
    // A named command ("insertNewline:", "cancelOperation:"); answers whether
    // some responder in the chain handled it.
    virtual bool doCommand(const std::string& selector);

private:
    Responder* next_ = nullptr;
};

}  // namespace plat
