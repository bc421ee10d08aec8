#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/corvel_app.hpp"

// The PDF column's work: loading main.pdf off the window's thread, rendering the pages near the
// view on the runtime's workers, their textures, and SyncTeX both ways.
namespace corvel {

// Loads the project's main.pdf (after a compile, or the one the last session left).
void start_pdf_load(CorvelApp& app);
// Shows a changes PDF (latexdiff's, since the snapshot named `since`) in the column instead of
// main.pdf, until start_pdf_load brings main.pdf back.
void show_changes_pdf(CorvelApp& app, const std::filesystem::path& file, std::string since);
// At start-up: the PDF the last session compiled, when it is still there.
void start_startup_pdf_load(CorvelApp& app);
// After a compile ended: a new PDF loads; a failed compile marks the pages shown as outdated.
void pdf_compile_ended(CorvelApp& app);
// Folds a finished load and the rendered pages in, as textures. True while work runs.
bool poll_pdf(CorvelApp& app);
// Starts renders for the pages on screen and near it at `pixel_scale` pixels per point, most
// wanted first; pages drawn at that scale already are kept.
void request_pages(CorvelApp& app, pdf::PageLayout::Range on_screen, double pixel_scale);
// The texture of a page, if one is held (possibly of the previous document, or another zoom).
const pdf::PageCache::Entry* page_texture(CorvelApp& app, std::size_t page);
// Releases every texture while the GL context is alive.
void release_pdf_textures(CorvelApp& app);

// Whether main.tex or the bibliography changed since the compile that made the PDF shown.
bool source_changed_since_pdf(const CorvelApp& app);
// Why SyncTeX cannot be trusted now, or empty when it can.
std::string sync_problem(const CorvelApp& app);
// Forward search: scrolls the pages to where main.tex line `line` is set and flashes its box.
void show_in_pdf(CorvelApp& app, std::size_t line);
// Forward search from the main.tex editor's cursor ("Show in PDF").
void show_cursor_in_pdf(CorvelApp& app);
// Inverse search: moves the main.tex editor to the line that set the point (in points from the
// page's top-left corner) and offers the draft paragraph it was generated from.
void show_in_source(CorvelApp& app, std::size_t page, double x, double y);

// Zoom steps and modes of the PDF view, keeping the place looked at.
void pdf_zoom_by(CorvelApp& app, int steps);
void pdf_zoom_mode(CorvelApp& app, pdf::ZoomMode mode, double zoom = 1.0);

// A click on a link: an internal one moves the view (and "Back" returns), an external one asks
// before its address opens (only http, https and mailto), a refused one says why not.
void follow_pdf_link(CorvelApp& app, const pdf::PageLink& link);
// Returns to the place the last followed link was clicked at.
void pdf_go_back(CorvelApp& app);
// The researcher's answer to app.pdf.address_prompt: the browser opens the address on a job.
void answer_address_prompt(CorvelApp& app, bool open);

// Reads the selected words off the page on a worker; the text lands in app.pdf.copied for the
// window to put on the clipboard.
void start_pdf_copy(CorvelApp& app);

}  // namespace corvel
