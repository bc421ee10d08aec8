/*
 * Reads a PDF's bytes into PdfFacts in two passes over the same bytes. First, poppler's C++
 * frontend loads the document information, XMP, each page's text and the embedded file names. Then
 * read_core_facts reopens the bytes with poppler's core PDFDoc to fill each page's hidden text
 * runs and annotation authors, and the document's included figures. The frontend pass sizes
 * facts.pages, which the core pass indexes into, so it has to run first; the core pass visits only
 * pages that both parsers count. Every string ends up as UTF-8 passed through
 * utf8::append_repaired. A failure in either pass, or a locked file, becomes an error string.
 */
#include "submission/pdf_facts.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>

// poppler's C++ frontend gives the document information, XMP, page text and attachments; its
// core gives what the frontend does not reach: the dictionaries of included figures, the
// authors of annotations and every character as drawn (the frontend's text drops characters
// outside the page).
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-embedded-file.h>
#include <poppler/cpp/poppler-page.h>

#include <Annot.h>
#include <GfxState.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>
#include <UTF.h>
#include <goo/gmem.h>

#include "text/utf8.hpp"
#include "text/utf8_repair.hpp"

namespace corvel {
namespace {

// A run of hidden text longer than this is cut: it is evidence, not content.
constexpr std::size_t kMaxHiddenRun = 400;
// Forms nested deeper than this are not followed (a figure inside a figure is two).
constexpr int kMaxFormDepth = 8;

std::string utf8_of(const poppler::ustring& text) {
  const poppler::byte_array bytes = text.to_utf8();
  std::string out;
  utf8::append_repaired(out, std::string_view(bytes.data(), bytes.size()));
  return out;
}

// A PDF text string (UTF-16 with its mark, or PDFDocEncoding) as UTF-8.
std::string utf8_of_text_string(const GooString* text) {
  // A null string gives empty text. TextStringToUCS4 allocates the buffer, which gfree releases
  // after the code points are copied out.
  if (text == nullptr) return {};
  Unicode* ucs4 = nullptr;
  const int length = TextStringToUCS4(text->toStr(), &ucs4);
  std::string out;
  for (int i = 0; i < length; ++i) utf8::append(out, static_cast<char32_t>(ucs4[i]));
  gfree(ucs4);
  std::string repaired;
  utf8::append_repaired(repaired, out);
  return repaired;
}

// Sees every character as drawn, without rendering anything.
class HiddenTextCollector final : public OutputDev {
 public:
  explicit HiddenTextCollector(std::vector<HiddenText>& out) : out_(out) {}

  bool upsideDown() override { return true; }
  bool useDrawChar() override { return true; }
  bool interpretType3Chars() override { return false; }
  bool needNonText() override { return false; }

  void startPage(int /*page*/, GfxState* state, XRef* /*xref*/) override {
    // displayPage runs at 72 dpi, so the width, height and font sizes are all in points, the same
    // unit as kHiddenFontSize.
    width_ = state != nullptr ? state->getPageWidth() : 0;
    height_ = state != nullptr ? state->getPageHeight() : 0;
    open_ = false;
  }

  void drawChar(GfxState* state, double x, double y, double dx, double dy, double /*originX*/,
                double /*originY*/, CharCode /*code*/, int /*nBytes*/, const Unicode* u,
                int uLen) override {
    double tx = 0;
    double ty = 0;
    state->transform(x, y, &tx, &ty);
    double tdx = 0;
    double tdy = 0;
    state->transformDelta(dx, dy, &tdx, &tdy);
    const double size = state->getTransformedFontSize();
    const int render = state->getRender();
    std::optional<HiddenText::Why> why;
    // With y growing downward, a glyph spans ty - size to ty, so a character counts as off the
    // page only when it lies wholly outside it. This test comes first, so off-page text that is
    // also tiny or invisible is classed OffPage.
    if (tx + tdx < 0 || tx > width_ || ty < 0 || ty - size > height_) {
      why = HiddenText::Why::OffPage;
    } else if (render == 3 || render == 7) {
      why = HiddenText::Why::Invisible;
    } else if (size < kHiddenFontSize) {
      why = HiddenText::Why::TinyFont;
    }
    if (!why) {
      // A visible character ends the current run, so the next hidden character starts a new one.
      open_ = false;
      return;
    }
    // open_ is set only after a push, so out_.back() exists whenever it is read. A change of
    // reason also starts a new run.
    const bool joins = open_ && out_.back().why == *why;
    if (!joins) {
      out_.push_back({*why, {}, size});
    } else if (std::abs(ty - last_y_) > size * 0.5 || tx - last_end_ > size * 0.15) {
      if (!out_.back().text.empty() && out_.back().text.back() != ' ') out_.back().text += ' ';
    }
    open_ = true;
    last_y_ = ty;
    last_end_ = tx + tdx;
    std::string& text = out_.back().text;
    // Positions are still tracked after the cap, so later characters keep joining this run but are
    // dropped. The check comes before appending, so a run can pass 400 bytes by one character.
    if (text.size() >= kMaxHiddenRun) return;
    for (int i = 0; i < uLen; ++i) {
      const auto cp = static_cast<char32_t>(u[i]);
      // Control characters, lone surrogates and values beyond Unicode are dropped, so they never
      // reach utf8::append.
      if (cp < 0x20 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) continue;
      utf8::append(text, cp);
    }
  }

 private:
  std::vector<HiddenText>& out_;
  double width_ = 0;
  double height_ = 0;
  bool open_ = false;
  double last_y_ = 0;
  double last_end_ = 0;
};

// Only string values are kept; numbers, names and other objects are skipped. Keys are repaired to
// UTF-8 like the values.
std::vector<std::pair<std::string, std::string>> text_entries(Dict* dict) {
  std::vector<std::pair<std::string, std::string>> out;
  if (dict == nullptr) return out;
  for (int i = 0; i < dict->getLength(); ++i) {
    const Object value = dict->getVal(i);
    if (!value.isString()) continue;
    std::string key;
    utf8::append_repaired(key, dict->getKey(i));
    out.emplace_back(std::move(key), utf8_of_text_string(value.getString()));
  }
  return out;
}

// Every form the resources draw, and the forms those draw, each once in the document.
void collect_included(Dict* resources, std::uint64_t page, int depth, std::set<Ref>& seen,
                      std::vector<IncludedPdf>& out) {
  // The depth limit stops a chain of nested forms even when its objects are not references that
  // seen can catch.
  if (resources == nullptr || depth > kMaxFormDepth) return;
  const Object xobjects = resources->lookup("XObject");
  if (!xobjects.isDict()) return;
  Dict* dict = xobjects.getDict();
  for (int i = 0; i < dict->getLength(); ++i) {
    const Object& reference = dict->getValNF(i);
    // seen is shared by all pages, so a form drawn on several pages is recorded once, with the
    // first page that draws it. Direct objects have no reference and are never deduplicated.
    if (reference.isRef() && !seen.insert(reference.getRef()).second) continue;
    const Object xobject = dict->getVal(i);
    if (!xobject.isStream()) continue;
    Dict* stream = xobject.streamGetDict();
    const Object name = stream->lookup("PTEX.FileName");
    const Object info = stream->lookup("PTEX.InfoDict");
    // Only forms that carry a pdfTeX entry are recorded, but every stream's own resources are
    // still searched, because a figure can sit inside another form.
    if (name.isString() || info.isDict()) {
      IncludedPdf included{page, {}, {}};
      if (name.isString()) utf8::append_repaired(included.file_name, name.getString()->toStr());
      if (info.isDict()) included.info = text_entries(info.getDict());
      out.push_back(std::move(included));
    }
    const Object inner = stream->lookup("Resources");
    if (inner.isDict()) collect_included(inner.getDict(), page, depth + 1, seen, out);
  }
}

std::vector<std::string> annotation_authors(Page& page) {
  std::vector<std::string> out;
  Annots* annots = page.getAnnots();
  if (annots == nullptr) return out;
  for (Annot* annot : annots->getAnnots()) {
    // Only markup annotations carry an author label. Blank labels are dropped.
    const auto* markup = dynamic_cast<const AnnotMarkup*>(annot);
    if (markup == nullptr) continue;
    std::string author = utf8_of_text_string(markup->getLabel());
    if (!utf8::trim(author).empty()) out.push_back(std::move(author));
  }
  return out;
}

std::expected<void, std::string> read_core_facts(std::string_view bytes, PdfFacts& facts) {
  auto* stream =
      new MemStream(bytes.data(), 0, static_cast<Goffset>(bytes.size()), Object(objNull));
  PDFDoc doc(stream);
  if (!doc.isOk()) {
    return std::unexpected("poppler could not read it (error " +
                           std::to_string(doc.getErrorCode()) + ")");
  }
  std::set<Ref> seen;
  // The frontend already sized facts.pages. Taking the smaller of the two counts keeps the index
  // below from running past it.
  const int pages = std::min<int>(doc.getNumPages(), static_cast<int>(facts.pages.size()));
  for (int number = 1; number <= pages; ++number) {
    Page* page = doc.getPage(number);
    if (page == nullptr) continue;
    PdfPageFacts& out = facts.pages[static_cast<std::size_t>(number - 1)];
    HiddenTextCollector collector(out.hidden);
    // With useMediaBox false the page box is the crop box, so "outside the page" means outside the
    // area a viewer shows.
    doc.displayPage(&collector, number, 72, 72, 0, /*useMediaBox=*/false, /*crop=*/false,
                    /*printing=*/false);
    out.annotation_authors = annotation_authors(*page);
    collect_included(page->getResourceDict(), static_cast<std::uint64_t>(number), 0, seen,
                     facts.included);
  }
  return {};
}

}  // namespace

std::expected<PdfFacts, std::string> read_pdf_facts(std::string_view bytes) {
  // Both poppler entry points take the length as an int, so larger inputs are refused up front.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::unexpected(std::string("it is too large"));
  }
  // poppler writes its complaints about a damaged file to the console; the failure says enough.
  poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
  // The frontend's document also keeps poppler's global settings alive while the core reads.
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  // A core-pass failure at the end also discards everything this pass gathered.
  if (!document) return std::unexpected(std::string("poppler could not read it"));
  if (document->is_locked()) return std::unexpected(std::string("it is protected by a password"));
  PdfFacts facts;
  for (const std::string& key : document->info_keys()) {
    facts.info.emplace_back(key, utf8_of(document->info_key(key)));
  }
  facts.xmp = utf8_of(document->metadata());
  const int pages = document->pages();
  // A negative page count clamps to zero pages.
  facts.pages.resize(static_cast<std::size_t>(std::max(pages, 0)));
  for (int i = 0; i < pages; ++i) {
    std::unique_ptr<poppler::page> page(document->create_page(i));
    if (page) facts.pages[static_cast<std::size_t>(i)].text = utf8_of(page->text());
  }
  if (document->has_embedded_files()) {
    for (poppler::embedded_file* file : document->embedded_files()) {
      if (file != nullptr) facts.embedded_files.push_back(file->name());
    }
  }
  if (auto core = read_core_facts(bytes, facts); !core) return std::unexpected(core.error());
  return facts;
}

}  // namespace corvel
