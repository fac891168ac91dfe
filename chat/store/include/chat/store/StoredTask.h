#pragma once
// The stored form of a queued task is the chat engine's (its task list makes
// and stores them); the store keeps it.
#include "chat/engine/StoredTask.h"
