// Start-up of the client: the application, the preferences, the one window
// with its screen host, the global keys, then the event loop.
#pragma once

namespace vesko {

class ScreenHost;

// Runs the client until its window closes; the process exit status.
// Test seams: VESKO_SCREENSHOT=file.png saves what the window shows once the
// first frames are drawn (QScreen::grabWindow) and quits; VESKO_FIRST_FRAME
// (any value) prints one line "first frame: <screen> <ms>" on standard output
// when the first frame showing a screen has been painted (ms since the client
// began starting) and quits; VESKO_PROBE=file keeps a snapshot of what a person
// could click now in that file (see LiveProbe); VESKO_SEED=N deals every local
// match from seed N.
int run_client(int argc, char** argv);

// Registers every screen of the client with the host.
void add_screens(ScreenHost& host);

}  // namespace vesko
