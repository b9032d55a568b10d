// Notifications: small stacked message windows in one corner of the screen
// with an accent bar and icon of their kind, the text, an optional progress
// bar, a line that shrinks as their time runs out and a close button. They
// slide and fade in, move smoothly as others come and go, pause while the
// mouse is over them and fade out. Any code posts one with a printf-style
// text and gets an id with which it can dismiss it or set its progress.
//
// GUI thread only. At most 64 entries are kept, the oldest dropped; texts
// keep 255 bytes. The GUI host draws them once a frame before the render.
#pragma once

#include <cstdarg>

namespace TlnGui {

using NotificationKind = int;

enum : NotificationKind {
    NotificationInfo = 1,
    NotificationSuccess = 2,
    NotificationWarning = 3,
    NotificationError = 4, // any other kind: no icon, the disabled-text colour
};

struct Notification {
    int id = 0;
    NotificationKind kind = NotificationInfo;
    char text[256] = {};
    float elapsed = 0.0f;   // milliseconds shown so far
    float duration = 0.0f;  // milliseconds to show
    float progress = -1.0f; // -1: no bar; above 1 counts as 1
    float height = 0.0f;    // as last drawn; 0 before
    bool closing = false;
    bool hovered = false;
};

// A duration <= 0 is 3000 ms. The id is never 0.
int Notify(NotificationKind kind, float duration_ms, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
int NotifyV(NotificationKind kind, const char* fmt, va_list args, float duration_ms)
    __attribute__((format(printf, 2, 0)));
int NotifyInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int NotifySuccess(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int NotifyWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int NotifyError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int NotifyInfoFor(float duration_ms, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int NotifySuccessFor(float duration_ms, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int NotifyWarningFor(float duration_ms, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int NotifyErrorFor(float duration_ms, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int NotifyInfoV(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));
int NotifySuccessV(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));
int NotifyWarningV(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));
int NotifyErrorV(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

// Id 0 or an unknown id changes nothing.
void DismissNotification(int id);
float SetNotificationProgress(int id, float value);
void ClearNotifications(); // at once, no fade
// 0 (and any other value) bottom-right, 1 bottom-left, 2 top-right, 3 top-left.
void SetNotificationCorner(int corner);
void SetMaxNotifications(int count); // clamped into [1, 64]

// Once per GUI frame between the library's new frame and its render; a
// second call in the same frame does nothing.
void RenderNotifications();

// The entries in posting order, oldest first; for tests and tools.
int GetNotificationCount();
const Notification* GetNotification(int index);

} // namespace TlnGui
