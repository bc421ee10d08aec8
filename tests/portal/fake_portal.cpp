// A stand-in for the desktop's file chooser portal on a private session bus: it answers
// OpenFile and SaveFile the way xdg-desktop-portal does, with a Response signal on the request
// object, and writes down what it was asked. Titles steer it: "cancel" answers 1, "wait" never
// answers.
#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace {

// Describes the two FileChooser methods that on_call serves: each takes a parent window string, a
// title and an options dictionary, and replies with a request object path.
const char* kIntrospection =
    "<node><interface name='org.freedesktop.portal.FileChooser'>"
    "<method name='OpenFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "<method name='SaveFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";

// Path of the log file. main sets it from its first argument before any call can arrive, and note
// appends one line to it for each call.
const char* asked_file = nullptr;

// Opens and closes the file on every line so each request is on disk by the time the test reads
// the log; if the open fails, the line is dropped.
void note(const std::string& text) {
  if (FILE* out = std::fopen(asked_file, "a")) {
    std::fputs((text + "\n").c_str(), out);
    std::fclose(out);
  }
}

void on_call(GDBusConnection* bus, const char* sender, const char*, const char*, const char* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, void*) {
  const char* parent = nullptr;
  const char* title = nullptr;
  GVariant* options = nullptr;
  // The two strings are borrowed from parameters, but options is a new reference and is released
  // further down.
  g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
  // Each lookup leaves its default in place when the key is absent, so a request without
  // handle_token gets the path segment "t".
  const char* token = "t";
  g_variant_lookup(options, "handle_token", "&s", &token);
  gboolean multiple = FALSE;
  g_variant_lookup(options, "multiple", "b", &multiple);
  gboolean directory = FALSE;
  g_variant_lookup(options, "directory", "b", &directory);
  const char* name = "";
  g_variant_lookup(options, "current_name", "&s", &name);
  // Filters are only seen when they have exactly this type; they are logged in GVariant text form,
  // for example "[('Zip archives', [(0, '*.zip')])]", and otherwise as "none".
  GVariant* filters = g_variant_lookup_value(options, "filters", G_VARIANT_TYPE("a(sa(us))"));
  gchar* filters_text = filters ? g_variant_print(filters, FALSE) : g_strdup("none");
  note(std::string(method) + " title=" + title + " multiple=" + (multiple ? "1" : "0") +
       " directory=" + (directory ? "1" : "0") + " current_name=" + name +
       " filters=" + filters_text);
  g_free(filters_text);
  if (filters) g_variant_unref(filters);

  // Drops the first character of the sender's unique name (the ':') and turns dots into
  // underscores, so ':1.42' with token 't' gives .../request/1_42/t.
  std::string unique = sender + 1;
  for (char& c : unique) {
    if (c == '.') c = '_';
  }
  const std::string path = "/org/freedesktop/portal/desktop/request/" + unique + "/" + token;
  // The reply carries the request path before the Response signal goes out on that same path.
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
  const std::string asked_title = title;
  g_variant_unref(options);
  // A "wait" title gets its reply but no Response, so the caller stays waiting until it stops on
  // its own.
  if (asked_title == "wait") return;

  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
  const char* uris[] = {"file:///tmp/my%20paper.zip", "file:///tmp/second.zip", nullptr};
  // A single-choice request gets only the first URI. The "%20" in that URI must come back to the
  // caller as a space.
  if (multiple == FALSE) uris[1] = nullptr;
  if (std::string(method) == "SaveFile") {
    // uris[0] points into this string, which must still hold the name when the strv is built
    // below.
    static std::string saved;
    saved = std::string("file:///tmp/") + name;
    uris[0] = saved.c_str();
  }
  g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, -1));
  // Response 1 marks a cancel and 0 a choice; only the title "cancel" gives 1.
  const guint32 response = asked_title == "cancel" ? 1 : 0;
  g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request",
                                "Response", g_variant_new("(ua{sv})", response, &results), nullptr);
}

}  // namespace

// The arguments are the log path and a file to create once ready; the exit codes 2, 3 and 4 tell a
// wrong argument count, no session bus and no portal name apart.
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  asked_file = argv[1];
  const char* ready_file = argv[2];
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) return 3;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  const GDBusInterfaceVTable table = {&on_call, nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[0],
                                    &table, nullptr, nullptr, &error);
  // The object is registered before the name is claimed, so a call that arrives as soon as the
  // name is owned finds it.
  GVariant* owned = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4U), nullptr, G_DBUS_CALL_FLAGS_NONE,
      -1, nullptr, &error);
  if (owned == nullptr) return 4;
  g_variant_unref(owned);
  // The ready file appears only after the name is owned; the test polls for it before it sends
  // anything.
  if (FILE* ready = std::fopen(ready_file, "w")) std::fclose(ready);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // Runs until the test sends SIGTERM.
  g_main_loop_run(loop);
  return 0;
}
