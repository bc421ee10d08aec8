#pragma once

#include <cstddef>

#include "app/corvel_app.hpp"

namespace corvel {

// "Changes PDF since...": latexdiff from snapshot `index`'s main.tex (oldest first) to today's,
// compiled with the project's engine in its own folder beside the build folder, on a worker.
// The PDF is kept in app.changes_pdf and opened in the system's viewer.
void start_changes_pdf(CorvelApp& app, std::size_t index);

}  // namespace corvel
