/*
 * Loads the compiled PDF and its SyncTeX index on workers, folds their results into app.pdf on the
 * window's thread, and renders pages into cached textures. Loads and SyncTeX reads come back as
 * futures that poll_pdf takes when ready. Renders come back through a channel tagged with the
 * view's generation, which lets poll_pdf drop renders of a replaced document. Without a current
 * runtime, each step runs inline at once. apply_load clears the SyncTeX data, so a load must be
 * applied before its SyncTeX read.
 */
#include "app/pdf_actions.hpp"

#include <algorithm>
#include <cmath>
#include <future>
#include <utility>

#include "app/status.hpp"
#include "concurrency/runtime.hpp"
#include "latex/compile_inputs.hpp"
#include "platform/utf8_path.hpp"

namespace corvel {
namespace {

using Clock = std::chrono::steady_clock;

// Textures without a GPU (tests, the harness): handles only, nothing held.
class HandleTextures final : public PageTextures {
 public:
  // Counting starts at 1, so this never returns 0, the value poll_pdf treats as a failed upload.
  std::uint64_t upload(const pdf::RgbaImage&) override { return ++last_; }
  void release(std::uint64_t) override {}

 private:
  std::uint64_t last_ = 0;
};

PageTextures& textures_of(CorvelApp& app) {
  // Falls back to handle-only textures when none were installed, so uploads and releases always
  // have a target.
  if (!app.pdf.textures) app.pdf.textures = std::make_shared<HandleTextures>();
  return *app.pdf.textures;
}

void release_all(CorvelApp& app, const std::vector<std::uint64_t>& textures) {
  for (const std::uint64_t texture : textures) textures_of(app).release(texture);
}

// On failure the pool stays null and only the error is set; apply_load treats a null pool as a
// failed load.
PdfLoad load_pdf(const std::filesystem::path& file) {
  PdfLoad load;
  load.file = file;
  auto bytes = pdf::read_pdf_file(file);
  if (!bytes) {
    load.error = "Could not open PDF: " + bytes.error();
    return load;
  }
  auto document = pdf::PdfDocument::open(std::move(*bytes));
  if (!document) {
    load.error = "Could not open PDF: " + document.error();
    return load;
  }
  load.pool = pdf::DocumentPool::create(std::move(*document));
  return load;
}

// A missing index still yields freshness, so the view can tell whether the PDF is current even
// without SyncTeX.
PdfSyncLoad load_sync(const std::filesystem::path& file, bool source_changed) {
  PdfSyncLoad load;
  auto index = pdf::SyncTexIndex::open(file);
  if (index) {
    load.synctex = std::make_shared<pdf::SyncTexIndex>(std::move(*index));
  } else {
    load.error = "SyncTeX unavailable: " + index.error();
  }
  load.freshness = pdf::freshness_on_disk(file, source_changed);
  return load;
}

void apply_sync(CorvelApp& app, PdfSyncLoad load) {
  app.pdf.synctex = std::move(load.synctex);
  app.pdf.synctex_error = std::move(load.error);
  app.pdf.freshness = load.freshness;
}

// Runs `work` on the runtime's worker; its result waits in the returned future, and the window
// is woken when it is there.
template <class F>
auto on_worker(concurrency::Runtime& runtime, F work, void (*wake)())
    -> std::future<std::invoke_result_t<F&>> {
  // The promise moves into the task. If the runtime drops the task unrun, the promise dies without
  // a value, and get() throws the future_error that take_ready turns into nullopt.
  std::promise<std::invoke_result_t<F&>> promise;
  auto future = promise.get_future();
  runtime.spawn([promise = std::move(promise), work = std::move(work), wake]() mutable {
    promise.set_value(work());
    if (wake != nullptr) wake();
  });
  return future;
}

// The future's value once it is there; nullopt while it is not, or when its job was dropped.
template <class T>
std::optional<T> take_ready(std::optional<std::future<T>>& future) {
  // A zero wait keeps the window's thread from blocking. The optional is emptied once taken, so
  // callers read "no future" as "job finished".
  if (!future || future->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return std::nullopt;
  }
  std::future<T> done = std::move(*future);
  future.reset();
  try {
    return done.get();
  } catch (const std::future_error&) {
    return std::nullopt;  // dropped unrun at shutdown
  }
}

void apply_load(CorvelApp& app, PdfLoad load) {
  PdfView& view = app.pdf;
  if (!load.pool) {
    // A damaged file replaces nothing: the last good pages stay, marked as not current.
    view.error = std::move(load.error);
    view.syncing.reset();
    view.outdated = view.pool != nullptr;
    return;
  }
  // On the first load there is no earlier scroll position to restore.
  const bool first = view.pool == nullptr;
  // Places in another file (main.pdf after the changes PDF) are not places in this one.
  if (view.file != load.file) view.back.clear();
  // Until the new SyncTeX data is read, the old one does not describe these pages.
  view.synctex.reset();
  view.synctex_error.clear();
  view.file = std::move(load.file);
  view.pool = std::move(load.pool);
  view.sizes = view.pool->page_sizes();
  // The new generation makes poll_pdf discard renders still in flight for the previous document.
  ++view.generation;
  view.error.clear();
  view.outdated = false;
  view.rendering.clear();
  view.page_errors.clear();
  view.highlight.reset();
  view.selection.reset();
  view.links.clear();
  // The old textures stay on screen until their pages are drawn again; beyond the new page
  // count they go.
  view.stale.clear();
  // Example: the cache held pages 0 to 9 and the new PDF has 6 pages. Pages 0 to 5 are marked
  // stale and stay shown until redrawn; pages 6 to 9 are erased and their textures released.
  for (const std::size_t page : view.cache.pages()) {
    if (page < view.sizes.size()) {
      view.stale.insert(page);
    } else if (const auto texture = view.cache.erase(page)) {
      textures_of(app).release(*texture);
    }
  }
  // Keeps the anchor on an existing page: an anchor on page 9 of a new 6-page file moves to page
  // 5.
  view.anchor.page = std::min(view.anchor.page, view.sizes.size() - 1);
  view.restore_anchor = !first;
}

void render_now(const std::shared_ptr<pdf::DocumentPool>& pool, std::uint64_t generation,
                std::size_t page, double scale, bool with_links,
                const concurrency::Sender<PageRender>& sender, void (*wake)()) {
  // Starts as an error so a failed lease still produces a result. Links stay nullopt unless asked
  // for, so poll_pdf keeps the links it already has.
  PageRender render{generation, page, scale, std::unexpected(std::string()), std::nullopt};
  if (auto document = pool->lease()) {
    render.image = (*document)->render(page, scale);
    if (with_links) {
      auto links = (*document)->links(page);
      // A failed link read stores an empty list, so request_pages does not ask for this page's
      // links again.
      render.links = links ? std::move(*links) : std::vector<pdf::PageLink>{};
    }
  } else {
    render.image = std::unexpected(document.error());
  }
  // Every render is sent, failures too, so poll_pdf can drop the page from the rendering set.
  sender.send(std::move(render));
  if (wake != nullptr) wake();
}

// Scale differences below this are not worth a new render.
bool same_scale(double a, double b) {
  // The tolerance is 1% of the larger scale. For 2.0 and 2.015 the gap is 0.015, within 0.02, so
  // they count as the same; for 2.0 and 2.05 the gap is 0.05, past 0.0205, so the page is rendered
  // again.
  return std::abs(a - b) <= 0.01 * std::max(a, b);
}

}  // namespace

bool source_changed_since_pdf(const CorvelApp& app) {
  const LatexProject& project = app.document.latex_project;
  // With no recorded fingerprint, as for a changes PDF, the source counts as unchanged.
  if (!app.pdf.compiled_inputs) return false;
  return compile_inputs_fingerprint(project.main_tex, project.bibliography) !=
         *app.pdf.compiled_inputs;
}

void show_changes_pdf(CorvelApp& app, const std::filesystem::path& file, std::string since) {
  app.pdf.changes_since = std::move(since);
  app.pdf.compiled_inputs.reset();
  concurrency::Runtime* runtime = concurrency::Runtime::current();
  if (runtime == nullptr) {
    apply_load(app, load_pdf(file));
    return;
  }
  // Drops a pending SyncTeX read of the previous file so it is not applied to this PDF, which gets
  // no SyncTeX read of its own.
  app.pdf.syncing.reset();
  app.pdf.loading = on_worker(
      *runtime, [file] { return load_pdf(file); }, app.wake);
}

void start_pdf_load(CorvelApp& app) {
  app.pdf.changes_since.reset();
  const auto& pdf = app.document.latex_project.output_pdf;
  if (!pdf) return;
  const std::filesystem::path file = platform::path_from_utf8(*pdf);
  // The fingerprint must be set before the comparison below; otherwise the comparison would use
  // the previous PDF's inputs.
  app.pdf.compiled_inputs = app.document.latex_project.compile_log_inputs;
  const bool changed = source_changed_since_pdf(app);
  concurrency::Runtime* runtime = concurrency::Runtime::current();
  if (runtime == nullptr) {
    apply_load(app, load_pdf(file));
    // A failed load leaves view.file unchanged, so the file check reads SyncTeX only when this PDF
    // really loaded.
    if (app.pdf.pool && app.pdf.file == file) apply_sync(app, load_sync(file, changed));
    return;
  }
  app.pdf.loading = on_worker(
      *runtime, [file] { return load_pdf(file); }, app.wake);
  app.pdf.syncing = on_worker(
      *runtime, [file, changed] { return load_sync(file, changed); }, app.wake);
}

void start_startup_pdf_load(CorvelApp& app) {
  const auto& pdf = app.document.latex_project.output_pdf;
  std::error_code error;
  // The error_code overload turns a missing or unreadable path into a skipped load instead of an
  // exception.
  if (pdf && std::filesystem::is_regular_file(platform::path_from_utf8(*pdf), error)) {
    start_pdf_load(app);
  }
}

void pdf_compile_ended(CorvelApp& app) {
  // A failed compile marks the shown pages outdated. A stopped compile leaves them as they were.
  if (app.last_compile == CompileVerdict::Succeeded) {
    start_pdf_load(app);
  } else if (app.last_compile != CompileVerdict::Stopped && app.pdf.pool) {
    app.pdf.outdated = true;
  }
}

bool poll_pdf(CorvelApp& app) {
  PdfView& view = app.pdf;
  if (auto load = take_ready(view.loading)) apply_load(app, std::move(*load));
  // The SyncTeX data belongs to the document loaded with it: applied after that.
  if (!view.loading) {
    if (auto sync = take_ready(view.syncing)) apply_sync(app, std::move(*sync));
  }
  while (auto render = view.renders.try_recv()) {
    // Renders started before the last apply_load carry an older generation and are dropped unused.
    if (render->generation != view.generation) continue;
    if (render->links) view.links.emplace(render->page, std::move(*render->links));
    const auto running = view.rendering.find(render->page);
    // The pending entry clears only when the scales match, so an older, coarser render does not
    // cancel a newer request. The image is still used.
    if (running != view.rendering.end() && same_scale(running->second, render->scale)) {
      view.rendering.erase(running);
    }
    if (!render->image) {
      view.page_errors[render->page] = render->image.error();
      continue;
    }
    view.page_errors.erase(render->page);
    const std::uint64_t texture = textures_of(app).upload(*render->image);
    if (texture == 0) {
      view.page_errors[render->page] = "the page could not be put on screen";
      continue;
    }
    view.stale.erase(render->page);
    // Any textures this insert hands back are released at once.
    release_all(app,
                view.cache.insert(render->page, {texture, render->scale, render->image->bytes()},
                                  view.on_screen));
  }
  if (auto copied = take_ready(view.copying)) view.copied = std::move(*copied);
  if (view.highlight && Clock::now() >= view.highlight_until) view.highlight.reset();
  // True keeps the window drawing while a load, read or render is pending, or while a highlight
  // waits to expire.
  return view.loading.has_value() || view.syncing.has_value() || !view.rendering.empty() ||
         view.highlight.has_value();
}

void request_pages(CorvelApp& app, pdf::PageLayout::Range on_screen, double pixel_scale) {
  PdfView& view = app.pdf;
  view.on_screen = on_screen;
  // The negated comparison also rejects a NaN scale.
  if (!view.pool || !(pixel_scale > 0.0)) return;
  for (const std::size_t page : pdf::pages_to_render(on_screen, view.sizes.size(), kPagesAhead)) {
    // Requests past the in-flight limit wait for a later frame's call.
    if (view.rendering.size() >= kRendersInFlight) break;
    // A page that failed is not retried until a new load clears page_errors.
    if (view.page_errors.contains(page) || view.rendering.contains(page)) continue;
    const auto* held = view.cache.find(page);
    if (held != nullptr && !view.stale.contains(page) && same_scale(held->scale, pixel_scale)) {
      continue;
    }
    view.rendering[page] = pixel_scale;
    const bool with_links = !view.links.contains(page);
    concurrency::Runtime* runtime = concurrency::Runtime::current();
    if (runtime == nullptr) {
      render_now(view.pool, view.generation, page, pixel_scale, with_links, view.render_sender,
                 nullptr);
      continue;
    }
    runtime->spawn([pool = view.pool, generation = view.generation, page, pixel_scale, with_links,
                    sender = view.render_sender, wake = app.wake] {
      render_now(pool, generation, page, pixel_scale, with_links, sender, wake);
    });
  }
  // Inline renders have already been sent, so polling here uploads them within this call.
  if (concurrency::Runtime::current() == nullptr) poll_pdf(app);
}

const pdf::PageCache::Entry* page_texture(CorvelApp& app, std::size_t page) {
  app.pdf.cache.touch(page);
  return app.pdf.cache.find(page);
}

void release_pdf_textures(CorvelApp& app) {
  release_all(app, app.pdf.cache.clear());
  app.pdf.stale.clear();
}

void pdf_zoom_by(CorvelApp& app, int steps) {
  // Steps from the scale on screen rather than the stored zoom, so zooming out of a fit mode
  // starts from what is shown.
  pdf_zoom_mode(app, pdf::ZoomMode::Fixed, pdf::zoom_step(app.pdf.shown_scale, steps));
}

void pdf_zoom_mode(CorvelApp& app, pdf::ZoomMode mode, double zoom) {
  app.pdf.zoom = {mode, std::clamp(zoom, pdf::kMinZoom, pdf::kMaxZoom)};
  app.pdf.restore_anchor = true;
}

void start_pdf_copy(CorvelApp& app) {
  const auto& selection = app.pdf.selection;
  if (!selection || !app.pdf.pool) return;
  // The pool and selection are captured by value, so the worker never reads app. A failed lease or
  // text read gives empty text.
  auto copy = [pool = app.pdf.pool, page = selection->first, area = selection->second] {
    auto document = pool->lease();
    if (!document) return std::string();
    const auto boxes = (*document)->text_boxes(page);
    return boxes ? pdf::selected_text(*boxes, area) : std::string();
  };
  concurrency::Runtime* runtime = concurrency::Runtime::current();
  if (runtime == nullptr) {
    app.pdf.copied = copy();
    return;
  }
  app.pdf.copying = on_worker(*runtime, std::move(copy), app.wake);
}

}  // namespace corvel
