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

namespace corvel::platform::linux_keys {
namespace {

constexpr const char* kPurposeAttribute = "purpose";
constexpr const char* kPurposeValue = "corvel-protection-key";
constexpr const char* kItemLabel = "Corvel encryption key";
constexpr std::string_view kLocked =
    "the desktop keyring that holds Corvel's key is locked; unlock it and try again";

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

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
template <typename T>
struct Unref {
  void operator()(T* p) const { g_object_unref(p); }
};
template <typename T>
using ObjectPtr = std::unique_ptr<T, Unref<T>>;

std::string service_error(std::string_view what, const GError* error) {
  return "the desktop keyring could not " + std::string(what) + ": " +
         (error != nullptr ? error->message : "unknown error");
}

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

bool bus_answers_true(GDBusConnection* bus, const char* method, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      nullptr);
  if (reply == nullptr) return false;
  gboolean answer = FALSE;
  g_variant_get(reply, "(b)", &answer);
  g_variant_unref(reply);
  return answer;
}

bool name_activatable(GDBusConnection* bus, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000,
      nullptr, nullptr);
  if (reply == nullptr) return false;
  bool found = false;
  GVariantIter* names = nullptr;
  g_variant_get(reply, "(as)", &names);
  const gchar* each = nullptr;
  while (g_variant_iter_loop(names, "&s", &each)) {
    if (std::string_view(each) == name) found = true;
  }
  g_variant_iter_free(names);
  g_variant_unref(reply);
  return found;
}

std::expected<ObjectPtr<SecretService>, std::string> open_service() {
  GError* raw = nullptr;
  SecretService* service =
      secret_service_get_sync(static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION |
                                                              SECRET_SERVICE_LOAD_COLLECTIONS),
                              nullptr, &raw);
  ErrorPtr error(raw);
  if (service == nullptr) return std::unexpected(service_error("be reached", error.get()));
  return ObjectPtr<SecretService>(service);
}

GHashTable* key_attributes() {
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>(kPurposeAttribute),
                      const_cast<char*>(kPurposeValue));
  return attributes;
}

std::optional<SecretKey> decode_secret(SecretValue* value) {
  if (value == nullptr) return std::nullopt;
  gsize length = 0;
  const gchar* text = secret_value_get(value, &length);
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

bool any_collection_locked(SecretService* service) {
  GList* collections = secret_service_get_collections(service);
  bool locked = false;
  for (GList* each = collections; each != nullptr; each = each->next) {
    if (secret_collection_get_locked(SECRET_COLLECTION(each->data))) locked = true;
  }
  g_list_free_full(collections, g_object_unref);
  return locked;
}

}  // namespace

ServicePresence secret_service_presence() {
  if (!session_bus_configured()) return ServicePresence::NoBus;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return ServicePresence::NoBus;
  constexpr const char* kName = "org.freedesktop.secrets";
  bool present = bus_answers_true(bus, "NameHasOwner", kName) || name_activatable(bus, kName);
  g_object_unref(bus);
  return present ? ServicePresence::Present : ServicePresence::NoProvider;
}

std::expected<std::optional<SecretKey>, std::string> find_keyring_key(
    const std::optional<KeyId>& wanted) {
  auto service = open_service();
  if (!service) return std::unexpected(service.error());

  GHashTable* attributes = key_attributes();
  GError* raw = nullptr;
  GList* items = secret_service_search_sync(service->get(), key_schema(), attributes,
                                            SECRET_SEARCH_ALL, nullptr, &raw);
  g_hash_table_unref(attributes);
  ErrorPtr error(raw);
  if (error) return std::unexpected(service_error("be searched", error.get()));

  std::optional<SecretKey> found;
  bool locked_item = false;
  std::string load_failure;
  for (GList* each = items; each != nullptr && !found; each = each->next) {
    SecretItem* item = SECRET_ITEM(each->data);
    if (secret_item_get_locked(item)) {
      locked_item = true;
      continue;
    }
    GError* load_raw = nullptr;
    if (!secret_item_load_secret_sync(item, nullptr, &load_raw)) {
      ErrorPtr load_error(load_raw);
      load_failure = service_error("hand out Corvel's key", load_error.get());
      continue;
    }
    SecretValue* value = secret_item_get_secret(item);
    std::optional<SecretKey> key = decode_secret(value);
    if (value != nullptr) secret_value_unref(value);
    if (key && (!wanted || key->id() == *wanted)) found = key;
  }
  g_list_free_full(items, g_object_unref);

  if (found) return found;
  // A locked item, or a locked collection that may hide one, means we cannot know the answer.
  if (locked_item || any_collection_locked(service->get())) {
    return std::unexpected(std::string(kLocked));
  }
  if (!load_failure.empty()) return std::unexpected(load_failure);
  return std::nullopt;
}

std::expected<SecretKey, std::string> create_keyring_key() {
  auto service = open_service();
  if (!service) return std::unexpected(service.error());

  GError* raw = nullptr;
  SecretCollection* collection = secret_collection_for_alias_sync(
      service->get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw);
  ErrorPtr error(raw);
  if (collection == nullptr) {
    if (error) return std::unexpected(service_error("open its default keyring", error.get()));
    return std::unexpected(
        std::string("the desktop keyring has no default keyring to keep Corvel's key in"));
  }
  ObjectPtr<SecretCollection> owned(collection);
  if (secret_collection_get_locked(collection)) return std::unexpected(std::string(kLocked));

  SecretKey key = SecretKey::random();
  char text[sodium_base64_ENCODED_LEN(kKeyBytes, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(text, sizeof text, key.data(), kKeyBytes, sodium_base64_VARIANT_ORIGINAL);
  SecretValue* value = secret_value_new(text, -1, "text/plain");
  sodium_memzero(text, sizeof text);

  GHashTable* attributes = key_attributes();
  raw = nullptr;
  SecretItem* item = secret_item_create_sync(collection, key_schema(), attributes, kItemLabel,
                                             value, SECRET_ITEM_CREATE_NONE, nullptr, &raw);
  g_hash_table_unref(attributes);
  secret_value_unref(value);
  ErrorPtr create_error(raw);
  if (item == nullptr) return std::unexpected(service_error("store a new key", create_error.get()));
  g_object_unref(item);
  return key;
}

}  // namespace corvel::platform::linux_keys
