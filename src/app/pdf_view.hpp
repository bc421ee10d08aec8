#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "concurrency/channel.hpp"
#include "latex/tex_generation.hpp"
#include "pdf/document_pool.hpp"
#include "pdf/page_cache.hpp"
#include "pdf/page_layout.hpp"
#include "pdf/page_links.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/synctex_index.hpp"

namespace corvel {

// Where rendered pages become textures: the window's GL context, or a stand-in without one.
// Called on the window's thread only.
class PageTextures {
 public:
  virtual ~PageTextures() = default;
  // The texture's handle (never 0), or 0 when it could not be made.
  virtual std::uint64_t upload(const pdf::RgbaImage& image) = 0;
  virtual void release(std::uint64_t texture) = 0;
};

// What a load job found in a freshly compiled (or start-up) main.pdf.
struct PdfLoad {
  std::filesystem::path file;
  std::shared_ptr<pdf::DocumentPool> pool;  // null when the file cannot be shown
  std::string error;                        // why not
};

// What a second job, run beside the load so the first page is not kept waiting, found in the
// SyncTeX data beside it.
struct PdfSyncLoad {
  std::shared_ptr<pdf::SyncTexIndex> synctex;
  std::string error;
  pdf::SyncFreshness freshness = pdf::SyncFreshness::Missing;
};

// One page drawn by a worker.
struct PageRender {
  std::uint64_t generation = 0;
  std::size_t page = 0;
  double scale = 0.0;
  std::expected<pdf::RgbaImage, std::string> image;
  // The page's links, read with its first render (none when they cannot be read).
  std::optional<std::vector<pdf::PageLink>> links;
};

// The place on the pages the view keeps across zooms and reloads: the page at the middle of the
// view and how far down it that middle is.
struct PdfAnchor {
  std::size_t page = 0;
  double fraction = 0.0;
};

// Texture memory the rendered pages may hold, whatever the page count.
inline constexpr std::size_t kPageTextureBudget = 192ULL * 1024 * 1024;
// Pages rendered beyond each end of the screen, so scrolling finds them ready.
inline constexpr std::size_t kPagesAhead = 2;
// Renders running at once; more wait for the next frame.
inline constexpr std::size_t kRendersInFlight = 4;
// Places "Back" remembers.
inline constexpr std::size_t kBackPlaces = 64;

// The PDF column's state: the document shown, its rendered pages, and what the view is asked to
// do. Touched on the window's thread only; workers talk back through `renders`.
struct PdfView {
  PdfView() : PdfView(concurrency::make_channel<PageRender>()) {}

  std::filesystem::path file;
  std::shared_ptr<pdf::DocumentPool> pool;
  std::vector<pdf::PageSize> sizes;
  // Bumped by every load; renders of an older document are dropped.
  std::uint64_t generation = 0;
  // Why the PDF cannot be shown (damaged, encrypted, ...); empty when it can.
  std::string error;
  // Set once a compile after this PDF failed: the pages shown are the last good ones.
  bool outdated = false;
  std::shared_ptr<pdf::SyncTexIndex> synctex;
  std::string synctex_error;
  pdf::SyncFreshness freshness = pdf::SyncFreshness::Missing;
  // compile_inputs_fingerprint of the texts this PDF was compiled from.
  std::optional<std::string> compiled_inputs;
  // Set while the column shows a changes PDF instead of main.pdf: the snapshot it marks the
  // changes since. Its pages come from latexdiff's text, so SyncTeX does not apply to them.
  std::optional<std::string> changes_since;

  std::optional<std::future<PdfLoad>> loading;
  std::optional<std::future<PdfSyncLoad>> syncing;
  concurrency::Receiver<PageRender> renders;
  concurrency::Sender<PageRender> render_sender;
  // Page → the scale a render is running at.
  std::map<std::size_t, double> rendering;
  std::map<std::size_t, std::string> page_errors;
  pdf::PageCache cache{kPageTextureBudget};
  // Pages whose texture is of the previous document: shown until the new one is ready, so a
  // reload never flickers.
  std::set<std::size_t> stale;
  std::shared_ptr<PageTextures> textures;

  // The view.
  pdf::ZoomSetting zoom;
  double shown_scale = 1.0;  // column units per point, as last laid out
  pdf::PageLayout::Range on_screen;
  PdfAnchor anchor;
  // Set when the view must scroll: to the anchor after a reload or zoom, to a page, to a box.
  bool restore_anchor = false;
  std::optional<std::size_t> go_to_page;
  std::optional<pdf::PdfPlace> go_to_place;
  // A page and a height on it in points, brought to the top of the view (a link's target).
  std::optional<std::pair<std::size_t, double>> go_to_point;
  // A place to return to ("Back"), brought to the middle of the view as the anchor is.
  std::optional<PdfAnchor> go_to_anchor;
  // The box a forward search found, flashed for a moment.
  std::optional<pdf::PdfPlace> highlight;
  std::chrono::steady_clock::time_point highlight_until;
  // After an inverse search into a generated line: the draft paragraph it came from.
  std::optional<DraftPlace> draft_offer;
  // A text selection on one page, in points.
  std::optional<std::pair<std::size_t, pdf::PageRect>> selection;
  std::optional<std::future<std::string>> copying;
  // Copied text waiting for the clipboard.
  std::optional<std::string> copied;
  // The links of the pages drawn so far, by page.
  std::map<std::size_t, std::vector<pdf::PageLink>> links;
  // The places links were followed from, the latest last: "Back" (Alt+Left) returns to them.
  std::vector<PdfAnchor> back;
  // An external link's address, checked, waiting for the researcher's yes before the browser
  // is asked to open it.
  std::optional<std::string> address_prompt;

 private:
  using RenderChannel =
      std::pair<concurrency::Sender<PageRender>, concurrency::Receiver<PageRender>>;
  explicit PdfView(RenderChannel channel)
      : renders(std::move(channel.second)), render_sender(std::move(channel.first)) {}
};

}  // namespace corvel
