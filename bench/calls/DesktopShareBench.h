#pragma once

// Prints the call share's capture and conversion of a 1920 by 1080 screen
// (CPU per frame, at ten frames a second) beside a plain MIT-SHM grab of
// the same screen; 1 when the X server or a picture did not come.
int runDesktopShareBench();
