/*
 * Shows an open-file, open-folder or save dialog through the desktop portal's FileChooser over
 * D-Bus and waits for the choice. GIO is loaded at run time into a table of function pointers, and
 * every GLib call goes through it. portal_file_dialog subscribes to the Response signal on a
 * request path worked out in advance, calls OpenFile or SaveFile, then runs a private main context
 * until on_response fills the shared Waiting record or the caller's control asks to stop. Once the
 * bus is open, every path releases subscription, context and bus before returning.
 */
#include "platform/linux/portal_file_chooser.hpp"

#include <gio/gio.h>

#include <random>
#include <utility>

#include "platform/shared_library.hpp"

namespace corvel::platform::linux_dialogs {
namespace {

// GIO with GLib is opened when a dialog is first asked for, not before the window can open.
struct GioLibrary {
  // Each field has the exact type of the GLib function it stands for, so calls are checked against
  // GLib's declarations though nothing is linked.
  decltype(&::g_bus_get_sync) bus_get_sync;
  decltype(&::g_dbus_connection_get_unique_name) get_unique_name;
  decltype(&::g_dbus_connection_call_sync) call_sync;
  decltype(&::g_dbus_connection_signal_subscribe) signal_subscribe;
  decltype(&::g_dbus_connection_signal_unsubscribe) signal_unsubscribe;
  decltype(&::g_error_free) error_free;
  decltype(&::g_filename_from_uri) filename_from_uri;
  decltype(&::g_free) free;
  decltype(&::g_main_context_iteration) context_iteration;
  decltype(&::g_main_context_new) context_new;
  decltype(&::g_main_context_pop_thread_default) pop_thread_default;
  decltype(&::g_main_context_push_thread_default) push_thread_default;
  decltype(&::g_main_context_unref) context_unref;
  decltype(&::g_object_unref) object_unref;
  decltype(&::g_source_attach) source_attach;
  decltype(&::g_source_destroy) source_destroy;
  decltype(&::g_source_set_callback) source_set_callback;
  decltype(&::g_source_unref) source_unref;
  decltype(&::g_timeout_source_new) timeout_source_new;
  decltype(&::g_variant_builder_add) builder_add;
  decltype(&::g_variant_builder_end) builder_end;
  decltype(&::g_variant_builder_new) builder_new;
  decltype(&::g_variant_builder_unref) builder_unref;
  decltype(&::g_variant_get) variant_get;
  decltype(&::g_variant_get_strv) get_strv;
  decltype(&::g_variant_lookup_value) lookup_value;
  decltype(&::g_variant_new) variant_new;
  decltype(&::g_variant_new_boolean) new_boolean;
  decltype(&::g_variant_new_bytestring) new_bytestring;
  decltype(&::g_variant_new_string) new_string;
  decltype(&::g_variant_unref) variant_unref;
};

// Every symbol is bound before any check; the missing ones are reported together, and one absent
// function fails the whole open.
std::expected<GioLibrary, std::string> open_gio() {
  auto library = SharedLibrary::open("libgio-2.0.so.0");
  if (!library) return std::unexpected(library.error());
  GioLibrary gio{};
  library->bind("g_bus_get_sync", gio.bus_get_sync);
  library->bind("g_dbus_connection_get_unique_name", gio.get_unique_name);
  library->bind("g_dbus_connection_call_sync", gio.call_sync);
  library->bind("g_dbus_connection_signal_subscribe", gio.signal_subscribe);
  library->bind("g_dbus_connection_signal_unsubscribe", gio.signal_unsubscribe);
  library->bind("g_error_free", gio.error_free);
  library->bind("g_filename_from_uri", gio.filename_from_uri);
  library->bind("g_free", gio.free);
  library->bind("g_main_context_iteration", gio.context_iteration);
  library->bind("g_main_context_new", gio.context_new);
  library->bind("g_main_context_pop_thread_default", gio.pop_thread_default);
  library->bind("g_main_context_push_thread_default", gio.push_thread_default);
  library->bind("g_main_context_unref", gio.context_unref);
  library->bind("g_object_unref", gio.object_unref);
  library->bind("g_source_attach", gio.source_attach);
  library->bind("g_source_destroy", gio.source_destroy);
  library->bind("g_source_set_callback", gio.source_set_callback);
  library->bind("g_source_unref", gio.source_unref);
  library->bind("g_timeout_source_new", gio.timeout_source_new);
  library->bind("g_variant_builder_add", gio.builder_add);
  library->bind("g_variant_builder_end", gio.builder_end);
  library->bind("g_variant_builder_new", gio.builder_new);
  library->bind("g_variant_builder_unref", gio.builder_unref);
  library->bind("g_variant_get", gio.variant_get);
  library->bind("g_variant_get_strv", gio.get_strv);
  library->bind("g_variant_lookup_value", gio.lookup_value);
  library->bind("g_variant_new", gio.variant_new);
  library->bind("g_variant_new_boolean", gio.new_boolean);
  library->bind("g_variant_new_bytestring", gio.new_bytestring);
  library->bind("g_variant_new_string", gio.new_string);
  library->bind("g_variant_unref", gio.variant_unref);
  if (std::string missing = library->missing(); !missing.empty()) return std::unexpected(missing);
  return gio;
}

const GVariantType* type(const char* text) {
  return reinterpret_cast<const GVariantType*>(text);
}

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// Two random_device draws make a token that ends the request path, so it is kept to letters and
// digits and is unlikely to repeat a pending request's token.
std::string token() {
  std::random_device device;
  return "corvel" + std::to_string(device()) + std::to_string(device());
}

// The object path the portal will give the request, known before asking so that its answer
// cannot arrive before we listen for it.
std::string request_path(const char* unique_name, const std::string& handle_token) {
  // Example: unique name ":1.42" and token "corvel123" give
  // "/org/freedesktop/portal/desktop/request/1_42/corvel123"; the colon is dropped and dots become
  // underscores.
  std::string sender = unique_name[0] == ':' ? unique_name + 1 : unique_name;
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + handle_token;
}

GVariant* options_of(const GioLibrary& gio, const FileDialogRequest& request,
                     const std::string& handle_token) {
  // Only options that fit the dialog kind are added, such as "multiple" for opening files and
  // "current_name" for saving.
  GVariantBuilder* options = gio.builder_new(type("a{sv}"));
  gio.builder_add(options, "{sv}", "handle_token", gio.new_string(handle_token.c_str()));
  gio.builder_add(options, "{sv}", "modal", gio.new_boolean(TRUE));
  if (request.kind == FileDialogKind::OpenFolder) {
    gio.builder_add(options, "{sv}", "directory", gio.new_boolean(TRUE));
  }
  if (request.kind == FileDialogKind::OpenFile && request.multiple) {
    gio.builder_add(options, "{sv}", "multiple", gio.new_boolean(TRUE));
  }
  if (request.kind == FileDialogKind::SaveFile && !request.suggested_name.empty()) {
    gio.builder_add(options, "{sv}", "current_name",
                    gio.new_string(request.suggested_name.c_str()));
  }
  if (!request.start_folder.empty()) {
    // Sent as a bytestring, so a folder path that is not valid UTF-8 still passes unchanged.
    gio.builder_add(options, "{sv}", "current_folder",
                    gio.new_bytestring(request.start_folder.c_str()));
  }
  // Each filter is a name with (0, pattern) pairs, 0 marking a glob pattern; folder dialogs get no
  // filters.
  if (!request.filters.empty() && request.kind != FileDialogKind::OpenFolder) {
    GVariantBuilder* filters = gio.builder_new(type("a(sa(us))"));
    for (const FileFilter& filter : request.filters) {
      GVariantBuilder* patterns = gio.builder_new(type("a(us)"));
      for (const std::string& pattern : filter.patterns) {
        gio.builder_add(patterns, "(us)", 0U, pattern.c_str());
      }
      // builder_end yields a floating value that "@a(us)" takes as is, so the outer builder
      // consumes it.
      gio.builder_add(filters, "(s@a(us))", filter.name.c_str(), gio.builder_end(patterns));
      gio.builder_unref(patterns);
    }
    gio.builder_add(options, "{sv}", "filters", gio.builder_end(filters));
    gio.builder_unref(filters);
  }
  // The finished options are floating and consumed by variant_new in the portal call.
  GVariant* built = gio.builder_end(options);
  gio.builder_unref(options);
  return built;
}

// Shared with on_response through the signal's user data; it lives on the caller's stack, so the
// subscription must be removed before that function returns.
struct Waiting {
  const GioLibrary* gio = nullptr;
  bool answered = false;
  FileDialogAnswer answer;
};

void on_response(GDBusConnection*, const char*, const char*, const char*, const char*,
                 GVariant* parameters, void* data) {
  auto& waiting = *static_cast<Waiting*>(data);
  const GioLibrary& gio = *waiting.gio;
  // Any response other than 0 ends as Cancelled, and so does a success that names no usable path.
  guint32 response = 2;
  GVariant* results = nullptr;
  gio.variant_get(parameters, "(u@a{sv})", &response, &results);
  waiting.answered = true;
  waiting.answer.outcome = FileDialogOutcome::Cancelled;
  if (response == 0 && results != nullptr) {
    // A URI that does not name a local file gives no path and is skipped rather than failing the
    // whole answer.
    if (GVariant* uris = gio.lookup_value(results, "uris", type("as"))) {
      const char** list = gio.get_strv(uris, nullptr);
      for (const char** uri = list; uri != nullptr && *uri != nullptr; ++uri) {
        if (char* path = gio.filename_from_uri(*uri, nullptr, nullptr)) {
          waiting.answer.paths.emplace_back(path);
          gio.free(path);
        }
      }
      // The strings belong to the variant; only the array that get_strv made is freed.
      gio.free(static_cast<void*>(list));
      gio.variant_unref(uris);
    }
    if (!waiting.answer.paths.empty()) waiting.answer.outcome = FileDialogOutcome::Chosen;
  }
  if (results != nullptr) gio.variant_unref(results);
}

// Exists only to return from the blocking context_iteration so the stop check runs; returning
// G_SOURCE_CONTINUE keeps the timer firing.
int wake_up(void*) {
  return G_SOURCE_CONTINUE;
}

}  // namespace

std::expected<FileDialogAnswer, std::string> portal_file_dialog(const FileDialogRequest& request,
                                                                ProcessControl* control) {
  auto opened = open_once(&open_gio);
  if (!opened) return std::unexpected(opened.error());
  const GioLibrary& gio = **opened;
  GError* error = nullptr;
  GDBusConnection* bus = gio.bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::string text = error != nullptr ? error->message : "no session bus";
    if (error != nullptr) gio.error_free(error);
    return std::unexpected(text);
  }
  // Signals come to the main context that is this thread's default when subscribing.
  GMainContext* context = gio.context_new();
  gio.push_thread_default(context);
  const std::string handle_token = token();
  // Computed before the call so the subscription exists before the portal can emit Response;
  // subscribing to the path the call returns could miss a fast answer.
  const std::string path = request_path(gio.get_unique_name(bus), handle_token);
  Waiting waiting;
  waiting.gio = &gio;
  const guint subscription =
      gio.signal_subscribe(bus, kPortal, "org.freedesktop.portal.Request", "Response", path.c_str(),
                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &on_response, &waiting, nullptr);
  // A folder dialog also uses OpenFile, with the directory option set by options_of.
  const char* method = request.kind == FileDialogKind::SaveFile ? "SaveFile" : "OpenFile";
  GVariant* reply =
      gio.call_sync(bus, kPortal, kPortalPath, "org.freedesktop.portal.FileChooser", method,
                    gio.variant_new("(ss@a{sv})", "", request.title.c_str(),
                                    options_of(gio, request, handle_token)),
                    type("(o)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  std::expected<FileDialogAnswer, std::string> result;
  // The call failed, so no Response will come; the subscription is still removed below.
  if (reply == nullptr) {
    result = std::unexpected(error != nullptr ? error->message : "the portal did not answer");
    if (error != nullptr) gio.error_free(error);
  } else {
    // The returned handle is unused because the signal is already subscribed on the precomputed
    // path.
    gio.variant_unref(reply);
    // Woken ten times a second to see whether the window asked the dialog to close.
    GSource* timer = gio.timeout_source_new(100);
    gio.source_set_callback(timer, &wake_up, nullptr, nullptr);
    gio.source_attach(timer, context);
    while (!waiting.answered) {
      // On stop the portal is asked to close its dialog without checking the reply, and the answer
      // goes back to its default, so a later Response is never read.
      if (control != nullptr && control->stopped()) {
        GVariant* closed =
            gio.call_sync(bus, kPortal, path.c_str(), "org.freedesktop.portal.Request", "Close",
                          nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        if (closed != nullptr) gio.variant_unref(closed);
        waiting.answer = {};
        break;
      }
      // Blocks until a source is ready: either the Response signal or the 100 ms timer.
      gio.context_iteration(context, TRUE);
    }
    gio.source_destroy(timer);
    gio.source_unref(timer);
    result = waiting.answer;
  }
  // Unsubscribed before the context is popped and freed, so on_response can no longer reach
  // waiting once this function returns.
  gio.signal_unsubscribe(bus, subscription);
  gio.pop_thread_default(context);
  gio.context_unref(context);
  gio.object_unref(bus);
  return result;
}

}  // namespace corvel::platform::linux_dialogs
