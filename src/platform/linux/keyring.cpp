// The per-user key in the desktop keyring, through the Secret Service D-Bus API.
//
// libsecret's simple lookup skips locked collections, so a locked keyring looks exactly like one
// without our key; creating a key then would orphan every vault made with the old one. Hence the
// full API: search locked items too, and check the default collection's lock before storing.

#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/linux/secret_key.hpp"
#include "platform/linux/secret_library.hpp"

namespace corvel::platform::linux_keys {
namespace {

// The one attribute every stored key carries; search and store both use this pair through
// key_attributes, so changing either value hides keys stored earlier.
constexpr const char* kPurposeAttribute = "purpose";
constexpr const char* kPurposeValue = "corvel-protection-key";
constexpr const char* kItemLabel = "Corvel encryption key";
constexpr std::string_view kLocked =
    "the desktop keyring that holds Corvel's key is locked; unlock it and try again";

// Built once on first use; the zero-initialised struct leaves every other attribute slot empty,
// which ends the attribute list.
const SecretSchema* key_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "app.corvel.ProtectionKey";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = kPurposeAttribute;
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
  }();
  return &schema;
}

// Deleters that free through the dynamically loaded library, so each smart pointer carries the
// library it frees through.
struct GErrorFree {
  const SecretLibrary* lib;
  void operator()(GError* e) const { lib->error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
template <typename T>
struct Unref {
  const SecretLibrary* lib;
  void operator()(T* p) const { lib->object_unref(p); }
};
template <typename T>
using ObjectPtr = std::unique_ptr<T, Unref<T>>;

// GLib's G_VARIANT_TYPE without its checking call: the strings below are valid type strings.
const GVariantType* variant_type(const char* text) {
  return reinterpret_cast<const GVariantType*>(text);
}

// Example: service_error("be searched", e) gives "the desktop keyring could not be searched: "
// followed by e's message, or "unknown error" when e is null.
std::string service_error(std::string_view what, const GError* error) {
  return "the desktop keyring could not " + std::string(what) + ": " +
         (error != nullptr ? error->message : "unknown error");
}

// True when a session bus address is set, or when XDG_RUNTIME_DIR is an absolute path holding a
// socket named bus; an empty or relative runtime folder counts as no bus.
bool session_bus_configured() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != '\0') return true;
  // The systemd user bus, which GIO finds on its own.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return false;
  struct stat info {};
  std::string socket = std::string(runtime) + "/bus";
  return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Calls a bus-daemon method that takes one name and answers a boolean, such as NameHasOwner; a
// failed or timed-out call (5 seconds) counts as false.
bool bus_answers_true(const SecretLibrary& lib, GDBusConnection* bus, const char* method,
                      const char* name) {
  GVariant* reply = lib.dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
      lib.variant_new("(s)", name), variant_type("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      nullptr);
  if (reply == nullptr) return false;
  gboolean answer = FALSE;
  lib.variant_get(reply, "(b)", &answer);
  lib.variant_unref(reply);
  return answer;
}

// A provider that is not running but can be started on demand still counts as present; a failed
// call counts as not found.
bool name_activatable(const SecretLibrary& lib, GDBusConnection* bus, const char* name) {
  GVariant* reply = lib.dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ListActivatableNames", nullptr, variant_type("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      nullptr);
  if (reply == nullptr) return false;
  bool found = false;
  GVariantIter* names = nullptr;
  lib.variant_get(reply, "(as)", &names);
  const gchar* each = nullptr;
  // The loop runs to the end even after a match, so the iterator is exhausted before it is freed.
  while (lib.variant_iter_loop(names, "&s", &each)) {
    if (std::string_view(each) == name) found = true;
  }
  lib.variant_iter_free(names);
  lib.variant_unref(reply);
  return found;
}

// Collections are loaded with the service because any_collection_locked reads them from it;
// ErrorPtr frees the GError on every path.
std::expected<ObjectPtr<SecretService>, std::string> open_service(const SecretLibrary& lib) {
  GError* raw = nullptr;
  SecretService* service =
      lib.service_get_sync(static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION |
                                                           SECRET_SERVICE_LOAD_COLLECTIONS),
                           nullptr, &raw);
  ErrorPtr error(raw, GErrorFree{&lib});
  if (service == nullptr) return std::unexpected(service_error("be reached", error.get()));
  return ObjectPtr<SecretService>(service, Unref<SecretService>{&lib});
}

GHashTable* key_attributes(const SecretLibrary& lib) {
  // The table is given no free functions, so it only points at the static constants and frees
  // nothing of them.
  GHashTable* attributes = lib.hash_table_new(lib.str_hash, lib.str_equal);
  lib.hash_table_insert(attributes, const_cast<char*>(kPurposeAttribute),
                        const_cast<char*>(kPurposeValue));
  return attributes;
}

// Text that does not decode, or decodes to more than kKeyBytes bytes, gives no key; the stack copy
// of the bytes is wiped on every path.
std::optional<SecretKey> decode_secret(const SecretLibrary& lib, SecretValue* value) {
  if (value == nullptr) return std::nullopt;
  gsize length = 0;
  const gchar* text = lib.value_get(value, &length);
  unsigned char bytes[kKeyBytes] = {};
  size_t decoded = 0;
  std::optional<SecretKey> key;
  if (sodium_base642bin(bytes, sizeof bytes, text, length, nullptr, &decoded, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) == 0) {
    key = SecretKey::from_bytes(bytes, decoded);
  }
  sodium_memzero(bytes, sizeof bytes);
  return key;
}

// Lists and releases the service's loaded collections, reporting whether any of them is locked.
bool any_collection_locked(const SecretLibrary& lib, SecretService* service) {
  GList* collections = lib.service_get_collections(service);
  bool locked = false;
  for (GList* each = collections; each != nullptr; each = each->next) {
    if (lib.collection_get_locked(static_cast<SecretCollection*>(each->data))) locked = true;
  }
  lib.list_free_full(collections, lib.object_unref);
  return locked;
}

}  // namespace

// Tells apart no session bus, a bus with no secrets provider running or startable, and a provider
// present.
ServicePresence secret_service_presence() {
  if (!session_bus_configured()) return ServicePresence::NoBus;
  auto library = secret_library();
  // A bus without the library to speak to it: report a service, so that the key lookup that
  // follows fails with the reason instead of quietly moving the key to a file.
  if (!library) return ServicePresence::Present;
  const SecretLibrary& lib = **library;
  // No error pointer is passed: a failed connection is reported only as NoBus.
  GDBusConnection* bus = lib.bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return ServicePresence::NoBus;
  constexpr const char* kName = "org.freedesktop.secrets";
  bool present =
      bus_answers_true(lib, bus, "NameHasOwner", kName) || name_activatable(lib, bus, kName);
  lib.object_unref(bus);
  return present ? ServicePresence::Present : ServicePresence::NoProvider;
}

// With wanted set, only a key of that id is returned; otherwise the first key that decodes.
// Nothing found with a locked item or collection in the way is an error rather than an empty
// answer, since the key could be behind the lock.
std::expected<std::optional<SecretKey>, std::string> find_keyring_key(
    const std::optional<KeyId>& wanted) {
  auto library = secret_library();
  if (!library) return std::unexpected(library.error());
  const SecretLibrary& lib = **library;
  auto service = open_service(lib);
  if (!service) return std::unexpected(service.error());

  GHashTable* attributes = key_attributes(lib);
  GError* raw = nullptr;
  // SECRET_SEARCH_ALL returns locked items as well instead of leaving them out.
  GList* items = lib.service_search_sync(service->get(), key_schema(), attributes,
                                         SECRET_SEARCH_ALL, nullptr, &raw);
  lib.hash_table_unref(attributes);
  ErrorPtr error(raw, GErrorFree{&lib});
  if (error) return std::unexpected(service_error("be searched", error.get()));

  std::optional<SecretKey> found;
  bool locked_item = false;
  std::string load_failure;
  // Stops at the first accepted key; a failed load is remembered and the search goes on, keeping
  // only the last failure's text.
  for (GList* each = items; each != nullptr && !found; each = each->next) {
    auto* item = static_cast<SecretItem*>(each->data);
    if (lib.item_get_locked(item)) {
      locked_item = true;
      continue;
    }
    GError* load_raw = nullptr;
    if (!lib.item_load_secret_sync(item, nullptr, &load_raw)) {
      ErrorPtr load_error(load_raw, GErrorFree{&lib});
      load_failure = service_error("hand out Corvel's key", load_error.get());
      continue;
    }
    SecretValue* value = lib.item_get_secret(item);
    std::optional<SecretKey> key = decode_secret(lib, value);
    if (value != nullptr) lib.value_unref(value);
    // Example: wanted holds id A and the items hold keys with ids B then A; B is decoded and
    // dropped, and A is returned.
    if (key && (!wanted || key->id() == *wanted)) found = key;
  }
  lib.list_free_full(items, lib.object_unref);

  // Outcomes in order of precedence: a found key, then locked, then a load failure, then nullopt,
  // which means there is surely no key.
  if (found) return found;
  // A locked item, or a locked collection that may hide one, means we cannot know the answer.
  if (locked_item || any_collection_locked(lib, service->get())) {
    return std::unexpected(std::string(kLocked));
  }
  if (!load_failure.empty()) return std::unexpected(load_failure);
  return std::nullopt;
}

// Makes a random key and stores it as base64 text in the default collection. no_place sets the
// refusal flag when there is no default collection to hold the key or it is locked; refused clears
// it for every other failure.
std::expected<SecretKey, KeyringRefusal> create_keyring_key() {
  const auto refused = [](std::string message) {
    return std::unexpected(KeyringRefusal{false, std::move(message)});
  };
  const auto no_place = [](std::string message) {
    return std::unexpected(KeyringRefusal{true, std::move(message)});
  };
  auto library = secret_library();
  if (!library) return refused(library.error());
  const SecretLibrary& lib = **library;
  auto service = open_service(lib);
  if (!service) return refused(service.error());

  GError* raw = nullptr;
  SecretCollection* collection = lib.collection_for_alias_sync(
      service->get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw);
  ErrorPtr error(raw, GErrorFree{&lib});
  // A null collection with an error is a failed call; null without one means no default collection
  // exists, which is handled below.
  if (collection == nullptr && error) {
    return refused(service_error("open its default keyring", error.get()));
  }
  if (collection == nullptr) {
    // The service makes its default collection through a prompt of its own; without a
    // prompter, or when the prompt is dismissed, there is none.
    raw = nullptr;
    collection = lib.collection_create_sync(service->get(), "Login", SECRET_COLLECTION_DEFAULT,
                                            SECRET_COLLECTION_CREATE_NONE, nullptr, &raw);
    ErrorPtr create_error(raw, GErrorFree{&lib});
    if (collection == nullptr) {
      return no_place(
          "the desktop keyring has no default keyring and could not make one (" +
          std::string(create_error ? create_error->message : "the request was dismissed") + ")");
    }
  }
  ObjectPtr<SecretCollection> owned(collection, Unref<SecretCollection>{&lib});
  // A locked default collection is refused with the same text find_keyring_key gives for a locked
  // keyring.
  if (lib.collection_get_locked(collection)) return no_place(std::string(kLocked));

  SecretKey key = SecretKey::random();
  // The encoded length includes the terminating zero, so value_new with -1 reads the text up to
  // it; the stack text is wiped right after.
  char text[sodium_base64_ENCODED_LEN(kKeyBytes, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(text, sizeof text, key.data(), kKeyBytes, sodium_base64_VARIANT_ORIGINAL);
  SecretValue* value = lib.value_new(text, -1, "text/plain");
  sodium_memzero(text, sizeof text);

  GHashTable* attributes = key_attributes(lib);
  raw = nullptr;
  SecretItem* item = lib.item_create_sync(collection, key_schema(), attributes, kItemLabel, value,
                                          SECRET_ITEM_CREATE_NONE, nullptr, &raw);
  lib.hash_table_unref(attributes);
  lib.value_unref(value);
  ErrorPtr create_error(raw, GErrorFree{&lib});
  // On failure the key made above is dropped and never returned.
  if (item == nullptr) return refused(service_error("store a new key", create_error.get()));
  // Only this reference is released; the stored item stays in the keyring.
  lib.object_unref(item);
  return key;
}

}  // namespace corvel::platform::linux_keys
