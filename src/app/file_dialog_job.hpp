#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/corvel_app.hpp"
#include "platform/file_dialog.hpp"

namespace corvel {

// What to do with the paths the researcher chose, on the window's thread.
using DialogChosen = std::function<void(CorvelApp&, std::vector<std::string>)>;

// Shows the system's file dialog on a worker, so the window keeps drawing, and hands the chosen
// paths to `chosen`. A cancel does nothing; a desktop without any dialog sets
// app.file_dialog_unavailable, so the asking window offers a path field instead. One at a time.
// Import, export, adding project files and the AI-use statement all ask through here.
void start_file_dialog(CorvelApp& app, platform::FileDialogRequest request, DialogChosen chosen);

// Closes an open dialog as cancelled (the window is closing).
void close_file_dialog(CorvelApp& app);

}  // namespace corvel
