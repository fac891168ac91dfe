#pragma once
// The media viewer's item is the chat engine's (the dialogs announce it too).
#include "chat/engine/PreviewObject.h"
