#pragma once
#include <filesystem>

#include "platform/ui/Application.h"

// Prints an INVITE from a far end to the incoming-call prompt's first
// painted frame, beside the engine's own INVITE-to-callback time; 1 when a
// prompt or its frame did not come.
int runPromptBench(plat::Application& app, const std::filesystem::path& folder);
