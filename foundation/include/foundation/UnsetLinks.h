#pragma once
// The links a holder was not given. Each holder of optional links (a `*Links`
// struct, an installer of a process-wide link) names its empty ones as
// "Struct.member"; where work is skipped at run time for want of one, it is
// logged in one form: "unset link: Struct.member: what was skipped". The
// skipped work is named by its kind, never by a user's text or a secret.

#include <string>
#include <vector>

namespace lumoro {

using UnsetLinks = std::vector<std::string>;

// Adds `name` when `link` is empty (a null pointer, an empty function).
template <class Link>
void noteUnset(UnsetLinks& unset, const char* name, const Link& link) {
    if (!link) unset.emplace_back(name);
}

// Adds every name of `more`; with a `holder`, each in place of its own
// struct's name (a member that is itself a holder: "Outer.member.inner").
void noteUnset(UnsetLinks& unset, const UnsetLinks& more, const std::string& holder = {});

void logUnsetLink(const char* link, const std::string& skipped);

}  // namespace lumoro
