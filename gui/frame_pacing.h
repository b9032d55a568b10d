// Frame pacing and the adaptive effects level, kept up to date by the motion
// engine's per-frame update. The pacer tells a host how long it may sleep
// before the next frame: short while the user interacts, longer when idle,
// throttled on low power or while the application is not focused. The
// effects level rises while frames are slow and falls while they are fast,
// so that costly drawing effects can be thinned out.
//
// GUI thread only. The wait reads the monotonic clock; nothing else does.
#pragma once

namespace TlnGui {

struct FramePacingSettings {
    float max_wait = 1.0f;        // longest wait between frames when not idle
    int mode = 0;                 // idle throttling: 0 by the conditions, 1 never, 2 always
    float idle_rate = 20.0f;      // frames per second while throttled (below 1 counts as 1)
    bool throttle_when_unfocused = true;
    bool adaptive_quality = true;
    int minimum_level = 0;        // lowest effects level
    float frame_budget = 0.02f;   // seconds; frames above it are slow (at least 0.001)
    int low_power_hint = -1;      // the system's low-power state, above 0 = on
    float reported_frame_time = -1.0f; // a host's own measure of this frame, -1 = none
};

FramePacingSettings* GetFramePacingSettings(); // never null; changed in place
void SetSystemLowPower(int hint);               // the hint and the flag at once
bool GetSystemLowPower();
void ReportFrameTime(float seconds);            // used by the next update
int GetEffectsQuality();                        // 0 = all effects, up to 2
bool ShouldThrottleFrames();
// Seconds a host may wait before drawing the next frame.
float GetFrameWaitTime(bool idle);
float GetNextFrameWaitTime(bool idle); // the same value
// The per-frame step, run by UpdateMotion with the unscaled frame time.
void UpdateFramePacing(float dt);
// Back to the start-up state (the settings are kept).
void ResetFramePacing();

} // namespace TlnGui
