#pragma once

#include <libsecret/secret.h>

#include <expected>
#include <string>

namespace corvel::platform::linux_keys {

// libsecret with GLib, GIO and their dependencies is a dozen libraries; it is opened when the
// keyring is first used (on the start-up worker) instead of before the window can open.
struct SecretLibrary {
  decltype(&::g_bus_get_sync) bus_get_sync;
  decltype(&::g_dbus_connection_call_sync) dbus_connection_call_sync;
  decltype(&::g_error_free) error_free;
  decltype(&::g_hash_table_new) hash_table_new;
  decltype(&::g_hash_table_insert) hash_table_insert;
  decltype(&::g_hash_table_unref) hash_table_unref;
  decltype(&::g_list_free_full) list_free_full;
  decltype(&::g_object_unref) object_unref;
  decltype(&::g_str_equal) str_equal;
  decltype(&::g_str_hash) str_hash;
  decltype(&::g_variant_get) variant_get;
  decltype(&::g_variant_iter_free) variant_iter_free;
  decltype(&::g_variant_iter_loop) variant_iter_loop;
  decltype(&::g_variant_new) variant_new;
  decltype(&::g_variant_unref) variant_unref;
  decltype(&::secret_collection_create_sync) collection_create_sync;
  decltype(&::secret_collection_for_alias_sync) collection_for_alias_sync;
  decltype(&::secret_collection_get_locked) collection_get_locked;
  decltype(&::secret_item_create_sync) item_create_sync;
  decltype(&::secret_item_get_locked) item_get_locked;
  decltype(&::secret_item_get_secret) item_get_secret;
  decltype(&::secret_item_load_secret_sync) item_load_secret_sync;
  decltype(&::secret_service_get_collections) service_get_collections;
  decltype(&::secret_service_get_sync) service_get_sync;
  decltype(&::secret_service_search_sync) service_search_sync;
  decltype(&::secret_value_get) value_get;
  decltype(&::secret_value_new) value_new;
  decltype(&::secret_value_unref) value_unref;
};

// Opens libsecret the first time; later calls return the same table or the same error.
std::expected<const SecretLibrary*, std::string> secret_library();

}  // namespace corvel::platform::linux_keys
