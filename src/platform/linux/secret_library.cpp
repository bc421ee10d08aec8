/*
 * Loads libsecret at run time and fills a table of function pointers to it and to the GLib and GIO
 * calls the keyring code uses. open_secret opens the shared library, looks up each name into its
 * matching field, and fails with the text from missing() when that text is not empty.
 * secret_library hands open_secret to open_once and returns a pointer to the resulting table.
 */
#include "platform/linux/secret_library.hpp"

#include "platform/shared_library.hpp"

namespace corvel::platform::linux_keys {
namespace {

std::expected<SecretLibrary, std::string> open_secret() {
  // GLib's and GIO's functions are found through libsecret, which depends on both.
  auto library = SharedLibrary::open("libsecret-1.so.0");
  if (!library) return std::unexpected(library.error());
  // Value-initialized, so every pointer starts null before its bind.
  SecretLibrary secret{};
  // Binding carries on past a name that is not found; the single check after the list decides
  // whether the table is usable.
  library->bind("g_bus_get_sync", secret.bus_get_sync);
  library->bind("g_dbus_connection_call_sync", secret.dbus_connection_call_sync);
  library->bind("g_error_free", secret.error_free);
  library->bind("g_hash_table_new", secret.hash_table_new);
  library->bind("g_hash_table_insert", secret.hash_table_insert);
  library->bind("g_hash_table_unref", secret.hash_table_unref);
  library->bind("g_list_free_full", secret.list_free_full);
  library->bind("g_object_unref", secret.object_unref);
  library->bind("g_str_equal", secret.str_equal);
  library->bind("g_str_hash", secret.str_hash);
  library->bind("g_variant_get", secret.variant_get);
  library->bind("g_variant_iter_free", secret.variant_iter_free);
  library->bind("g_variant_iter_loop", secret.variant_iter_loop);
  library->bind("g_variant_new", secret.variant_new);
  library->bind("g_variant_unref", secret.variant_unref);
  library->bind("secret_collection_create_sync", secret.collection_create_sync);
  library->bind("secret_collection_for_alias_sync", secret.collection_for_alias_sync);
  library->bind("secret_collection_get_locked", secret.collection_get_locked);
  library->bind("secret_item_create_sync", secret.item_create_sync);
  library->bind("secret_item_get_locked", secret.item_get_locked);
  library->bind("secret_item_get_secret", secret.item_get_secret);
  library->bind("secret_item_load_secret_sync", secret.item_load_secret_sync);
  library->bind("secret_service_get_collections", secret.service_get_collections);
  library->bind("secret_service_get_sync", secret.service_get_sync);
  library->bind("secret_service_search_sync", secret.service_search_sync);
  library->bind("secret_value_get", secret.value_get);
  library->bind("secret_value_new", secret.value_new);
  library->bind("secret_value_unref", secret.value_unref);
  if (std::string missing = library->missing(); !missing.empty()) {
    return std::unexpected(missing);
  }
  return secret;
}

}  // namespace

std::expected<const SecretLibrary*, std::string> secret_library() {
  // The loader is passed, not called, so whether and when it runs is up to open_once.
  return open_once(&open_secret);
}

}  // namespace corvel::platform::linux_keys
