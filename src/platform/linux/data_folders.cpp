#include "platform/data_folders.hpp"

#include "platform/linux/xdg.hpp"

namespace corvel::platform {

std::optional<std::filesystem::path> user_data_folder() {
  return xdg_base_folder("XDG_DATA_HOME", ".local/share");
}

}  // namespace corvel::platform
