// Toasts: what a screen tells the player happened. Each goes to the sink
// the application installs on the screens that keep their own message list
// (channels, lobby), else to the GUI layer's notifications. Signing in and
// joining show a sticky notification while they run and replace it with the
// outcome. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace tln::ui {

enum Toast : int {
    ToastInfo = 0,
    ToastSuccess = 1,
    ToastWarning = 2,
    ToastError = 3,
};

using ToastSink = std::function<void(int kind, const std::string& text)>;

// An empty callable removes the sink.
void set_toast_sink(ToastSink sink);
// Formats into 512 bytes (511 kept). Without a sink: a notification of
// 6 s for errors, 4 s for the rest; a kind outside 0..3 is information.
void toast(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A notification as `toast` shows it without a sink, whatever sink is in
// place: for a sink that keeps its list behind a dialog.
void toast_notification(int kind, const std::string& text);
// Always a notification, never the sink: 60 s with an empty progress bar.
int toast_sticky(const char* text);
// Closes the sticky notification and toasts the outcome; `text` is shown as
// it stands, percent signs and all.
void toast_result(int id, bool success, const char* text);
float toast_progress(int id, float value);

} // namespace tln::ui
