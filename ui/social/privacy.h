// The account's two privacy rows ("Others see", "Messages from"), shared
// by the friends window and the Options window. They act on the account at
// once: a change is sent to the central service in the frame it is made.
// Main thread only, inside a classic window.
#pragma once

namespace tln {

class App;

// Stacked: one row under the other, each label 104 wide; else side by side
// across (left, right). Enabled only while signed in. The classic y below
// the rows.
float social_settings(App& app, bool stacked, float left, float top, float right);

} // namespace tln
