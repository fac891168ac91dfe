#pragma once
// The tokens under which a call screen observes, one per group, so that a
// group can stop on its own (the monitor-call and time-out names leave
// before the others).

#include <memory>

#include "calls/CallViewController.h"

namespace lumoro {

struct CallViewController::Observer {
    std::shared_ptr<int> bus = std::make_shared<int>(0);
    std::shared_ptr<int> defaults = std::make_shared<int>(0);
    std::shared_ptr<int> monitor = std::make_shared<int>(0);
    std::shared_ptr<int> timeout = std::make_shared<int>(0);
};

}  // namespace lumoro
