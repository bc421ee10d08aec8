/*
 * Routes a dialog request to run_system_file_dialog; in builds with CORVEL_TEST_HOOKS, a function
 * set through set_file_dialog_stand_in answers instead whenever it is non-empty, with a mutex
 * guarding it.
 */
#include "platform/file_dialog.hpp"

#include <mutex>
#include <utility>

namespace corvel::platform {

#ifdef CORVEL_TEST_HOOKS
namespace {

std::mutex stand_in_mutex;
FileDialogStandIn stand_in;

}  // namespace

void set_file_dialog_stand_in(FileDialogStandIn replacement) {
  const std::lock_guard lock(stand_in_mutex);
  stand_in = std::move(replacement);
}
#endif

std::expected<FileDialogAnswer, std::string> run_file_dialog(const FileDialogRequest& request,
                                                             ProcessControl* control) {
#ifdef CORVEL_TEST_HOOKS
  {
    const std::lock_guard lock(stand_in_mutex);
    // The mutex stays held while that function runs, so replacing it waits for the call to return.
    if (stand_in) return stand_in(request);
  }
#endif
  return run_system_file_dialog(request, control);
}

}  // namespace corvel::platform
