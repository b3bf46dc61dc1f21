#pragma once
// Desktop notifications (the freedesktop notification service, through libnotify as notify-send
// uses it). libnotify and the GLib libraries under it are loaded only when a notification is
// shown: the terminal program starts without them.
#include <string>

namespace quilto {

// Shows one notification from Quilto; false when libnotify is not installed or no notification
// service answers (no desktop session).
bool ShowDesktopNotice(const std::string& summary, const std::string& body);

}  // namespace quilto
