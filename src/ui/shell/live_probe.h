// Test seam of the client: a file that always tells what a person could click
// now and where it is on the screen, so a test in another process can drive
// the real window by X pointer clicks alone; and screenshots on request.
#pragma once

#include <QString>

#include "core/json.h"

namespace vesko {

class ShellView;

namespace LiveProbe {

// What the window offers now: "screen", "pending" (a switch asked for),
// "buttons" (every shown, enabled button: "text", global centre "x" and "y",
// "choice" when inside a decision dialog, "opaque"); on the match screen
// "match" ("may_act", "viewer", "seats", "targets" and the playable "cards"
// with their centres); on the end screen "end" ("rows", "winner").
Json snapshot(ShellView& view);

// From now on, ten times a second, writes the snapshot to `path` when it
// changed (whole, through a temporary file and a rename, with a rising "seq"),
// and when `<path>.shot-request` names a file, saves what the window shows
// into it and removes the request.
void arm(ShellView& view, const QString& path);

}  // namespace LiveProbe

}  // namespace vesko
