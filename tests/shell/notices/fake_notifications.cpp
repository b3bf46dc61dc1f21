// A stand-in for a desktop's notification service, on the session bus the tests start: it owns
// org.freedesktop.Notifications, prints READY once it does, answers what libnotify asks, and
// prints "SUMMARY|BODY" for the first notification, then ends (or after 20 seconds).
#include <gio/gio.h>

#include <cstdio>

namespace {

// Serves one D-Bus object on the session bus. main registers the methods described in kInterface,
// with OnCall as their only handler, then asks for the service name and runs g_loop.
// OnNameAcquired prints READY for the test to wait on. The first Notify quits the loop, and so
// does the 20-second timeout, so the process prints at most one notification before returning 0.
constexpr char kInterface[] =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/>"
    "<arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "</interface></node>";

// Created by main and quit by OnCall and OnTimeout; both handlers are dispatched only from inside
// g_main_loop_run, so they never see it unset.
GMainLoop* g_loop = nullptr;

void OnCall(GDBusConnection* connection, const char*, const char*, const char*, const char* method,
            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  if (g_strcmp0(method, "Notify") == 0) {
    const char* summary = nullptr;
    const char* body = nullptr;
    // Children 3 and 4 are the fourth and fifth arguments of Notify in kInterface, both strings;
    // "&s" borrows them from parameters, so they are printed while the call is still alive.
    g_variant_get_child(parameters, 3, "&s", &summary);
    g_variant_get_child(parameters, 4, "&s", &body);
    std::printf("%s|%s\n", summary, body);
    std::fflush(stdout);
    // The reply gives 1 as the notification's id; flushing before the loop quits sends it out
    // before the process ends.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    g_main_loop_quit(g_loop);
  } else if (g_strcmp0(method, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "fake", "quilto tests", "1", "1.2"));
  } else if (g_strcmp0(method, "GetCapabilities") == 0) {
    // The ^as format needs a NULL-terminated array; only the body capability is offered.
    const char* capabilities[] = {"body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
  } else {
    // Any other method, such as CloseNotification, gets an empty reply so the caller never waits.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

void OnNameAcquired(GDBusConnection*, const char*, gpointer) {
  std::printf("READY\n");
  std::fflush(stdout);
}

gboolean OnTimeout(gpointer) {
  g_main_loop_quit(g_loop);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
  // Without a session bus the process exits 1 and never prints READY.
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!connection) return 1;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  const GDBusInterfaceVTable table = {OnCall, nullptr, nullptr, {}};
  g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                    node->interfaces[0], &table, nullptr, nullptr, nullptr);
  g_loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name_on_connection(connection, "org.freedesktop.Notifications",
                               G_BUS_NAME_OWNER_FLAGS_NONE, OnNameAcquired, nullptr, nullptr,
                               nullptr);
  // Bounds the test's wait in pclose when no notification ever arrives.
  g_timeout_add_seconds(20, OnTimeout, nullptr);
  g_main_loop_run(g_loop);
  return 0;
}
