#pragma once
// Whether the desktop session has a message bus. Without one the desktop
// notices, the launcher badge and the secret store stay off, and nothing
// this process loads may start a bus of its own (the bus library would
// otherwise launch one for the X display, left running after the program).

namespace plat {

// Called once at start, before any toolkit is made: when the session names
// no bus, says so once and points the bus address at one that refuses.
void refuseAbsentSessionBus();

// Whether the session has a bus to connect to (false after the refusal).
bool hasSessionBus();

}  // namespace plat
