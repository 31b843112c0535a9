// Start-up of the client: the application, the preferences, the one window
// with its screen host, the global keys, then the event loop.
#pragma once

namespace vesko {

// Runs the client until its window closes; the process exit status.
// Test seam: VESKO_SCREENSHOT=file.png saves what the window shows once the
// first frames are drawn (QScreen::grabWindow) and quits.
int run_client(int argc, char** argv);

}  // namespace vesko
