#pragma once
// The links the running application leaves unset, over every holder it
// made and the process-wide installers: logged once at the end of each
// sign-in as "links left unset: <names>" (or "links left unset: none").
// The holders are asked when the line is written, so a link set after
// they were added counts as set.

#include <functional>
#include <vector>

#include "foundation/UnsetLinks.h"

namespace lumoro {

class LinkCensus {
public:
    using Holder = std::function<UnsetLinks()>;

    // Also asks the process-wide installers (the file utilities' host, the
    // media viewer, the chat model link and the chat engine's stores).
    LinkCensus();

    void add(Holder holder);
    // Every unset link, sorted, each once.
    UnsetLinks unset() const;
    void report() const;

private:
    std::vector<Holder> holders_;
};

}  // namespace lumoro
