#include "shell/desktop_notice.h"

#include <dlfcn.h>

namespace quilto {
namespace {

// The few libnotify and GLib calls used, declared as their C interface has them (gboolean is int,
// every object a pointer), so no GLib header is needed to build.
struct Notify {
  int (*init)(const char* app_name) = nullptr;
  void* (*make)(const char* summary, const char* body, const char* icon) = nullptr;
  int (*show)(void* notification, void** error) = nullptr;
  void (*unref)(void* object) = nullptr;
  void (*free_error)(void* error) = nullptr;
  bool ready = false;
};

template <typename Function>
bool Find(void* library, const char* name, Function& into) {
  into = reinterpret_cast<Function>(::dlsym(library, name));
  return into != nullptr;
}

// Loaded once, on the first notification, and kept: GLib's libraries are not made to be unloaded.
const Notify& LoadNotify() {
  static const Notify loaded = [] {
    Notify n;
    void* library = ::dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) return n;
    n.ready = Find(library, "notify_init", n.init) &&
              Find(library, "notify_notification_new", n.make) &&
              Find(library, "notify_notification_show", n.show) &&
              Find(library, "g_object_unref", n.unref) &&
              Find(library, "g_error_free", n.free_error) && n.init("Quilto") != 0;
    return n;
  }();
  return loaded;
}

}  // namespace

bool ShowDesktopNotice(const std::string& summary, const std::string& body) {
  const Notify& notify = LoadNotify();
  if (!notify.ready) return false;
  void* notification = notify.make(summary.c_str(), body.c_str(), "quilto");
  if (!notification) return false;
  void* error = nullptr;
  const bool shown = notify.show(notification, &error) != 0;
  if (error) notify.free_error(error);
  notify.unref(notification);
  return shown;
}

}  // namespace quilto
