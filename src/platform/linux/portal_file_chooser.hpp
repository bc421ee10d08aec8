#pragma once

#include <expected>
#include <string>

#include "platform/file_dialog.hpp"

namespace corvel::platform::linux_dialogs {

// The desktop's file chooser portal (org.freedesktop.portal.FileChooser) over the session bus,
// through GIO opened on first use. Fails when no portal answers, so the caller tries another way.
std::expected<FileDialogAnswer, std::string> portal_file_dialog(const FileDialogRequest& request,
                                                                ProcessControl* control);

}  // namespace corvel::platform::linux_dialogs
