#pragma once
#include <filesystem>

#include "platform/ui/Application.h"

// Prints the history tab's first frame with 10,000 stored calls; 1 when a frame did not come.
int runHistoryListBench(plat::Application& app, const std::filesystem::path& folder);
