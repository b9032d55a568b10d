/*
 * Turns a kind and a text into a call of the installed sink or, without one, a timed GUI
 * notification. The id from the sticky call ties later progress and result calls to that
 * notification. A result dismisses it and then takes the ordinary route, so the outcome can land
 * in the sink although the sticky one did not.
 */
#include "ui/kit/toasts.h"

#include <cstdarg>
#include <cstdio>

#include "gui/notifications.h"

namespace tln::ui {
namespace {

ToastSink current_sink;

TlnGui::NotificationKind notification_kind(int kind)
{
    switch (kind) {
    case ToastSuccess: return TlnGui::NotificationSuccess;
    case ToastWarning: return TlnGui::NotificationWarning;
    case ToastError: return TlnGui::NotificationError;
    default: return TlnGui::NotificationInfo;
    }
}

} // namespace

void set_toast_sink(ToastSink sink)
{
    current_sink = std::move(sink);
}

void toast(int kind, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (current_sink) {
        current_sink(kind, text);
        return;
    }
    toast_notification(kind, text);
}

void toast_notification(int kind, const std::string& text)
{
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    TlnGui::Notify(notification_kind(kind), kind == ToastError ? 6000.0f : 4000.0f, "%s",
                   text.c_str());
}

int toast_sticky(const char* text)
{
    int id = TlnGui::Notify(TlnGui::NotificationInfo, 60000.0f, "%s", text ? text : "");
    TlnGui::SetNotificationProgress(id, 0.0f);
    return id;
}

void toast_result(int id, bool success, const char* text)
{
    TlnGui::DismissNotification(id);
    toast(success ? ToastSuccess : ToastError, "%s", text ? text : "");
}

float toast_progress(int id, float value)
{
    return TlnGui::SetNotificationProgress(id, value);
}

} // namespace tln::ui
