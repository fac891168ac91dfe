#pragma once
// Loading fonts the first time costs several milliseconds of the first frame:
// fontconfig parses its whole configuration, then Qt lists every installed
// font. The application starts both on a thread of its own: fontconfig while
// Qt itself is still starting, Qt's font list once the application object
// exists. The first use of a font waits for it, so the main thread finds the
// work done instead of doing it a second time.

namespace plat::qt {

// Before the application object is made.
void startFontWarmup();
// Once it exists: Qt's font list may be read from now on.
void fontWarmupApplicationReady();
// Returns at once when the warm-up has finished or never started.
void awaitFontWarmup();

}  // namespace plat::qt
