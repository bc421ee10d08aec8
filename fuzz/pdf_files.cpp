// Damaged PDF and SyncTeX files: the first byte picks which (even: a PDF, odd: SyncTeX data),
// the rest is the file. Opening either gives a document or a message, never a crash, and what
// opens answers every page, render, link and lookup with a result or a message.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz_check.hpp"
#include "pdf/page_links.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/synctex_index.hpp"

namespace {

using namespace corvel;

void fuzz_pdf(std::string bytes) {
  auto document = pdf::PdfDocument::open(std::make_shared<const std::string>(std::move(bytes)));
  if (!document) {
    FUZZ_CHECK(!document.error().empty());
    return;
  }
  FUZZ_CHECK(document->page_count() > 0);
  // A few pages, small: the point is the parser, not the pixels.
  for (std::size_t page = 0; page < document->page_count() && page < 3; ++page) {
    const auto image = document->render(page, 0.1);
    if (image) {
      FUZZ_CHECK(image->pixels.size() == static_cast<std::size_t>(image->width) *
                                             static_cast<std::size_t>(image->height) * 4);
    } else {
      FUZZ_CHECK(!image.error().empty());
    }
    const auto words = document->text_boxes(page);
    if (!words) FUZZ_CHECK(!words.error().empty());
    const auto links = document->links(page);
    if (!links) {
      FUZZ_CHECK(!links.error().empty());
      continue;
    }
    for (const pdf::PageLink& link : *links) {
      // On the page, and an internal one leads to one of its pages.
      FUZZ_CHECK(link.area.width > 0.0 && link.area.height > 0.0);
      FUZZ_CHECK(link.area.x + link.area.width <= document->page_sizes()[page].width + 0.01);
      if (link.kind == pdf::LinkKind::Internal) FUZZ_CHECK(link.page < document->page_count());
      if (link.kind == pdf::LinkKind::External) (void)pdf::address_to_open(link.address);
    }
  }
}

void fuzz_synctex(const std::string& bytes) {
  struct Scratch {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("corvel-synctex-fuzz-" + std::to_string(getpid()));
    Scratch() { std::filesystem::create_directories(folder); }
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  };
  static const Scratch scratch;
  {
    std::ofstream out(scratch.folder / "main.synctex", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  auto index = pdf::SyncTexIndex::open(scratch.folder / "main.pdf");
  if (!index) {
    FUZZ_CHECK(!index.error().empty());
    return;
  }
  for (std::size_t line : {1, 5, 9, 1000}) {
    for (const pdf::PdfPlace& place : index->forward("main.tex", line)) {
      FUZZ_CHECK(place.box.width >= 0.0);
    }
  }
  for (std::size_t page : {0, 1, 7}) {
    if (const auto place = index->inverse(page, 150.0, 200.0)) FUZZ_CHECK(place->line >= 1);
  }
}

}  // namespace

// The SyncTeX parser keeps a 32 KB read buffer of every file it opens, freed or not, and
// fontconfig (poppler's font lookup) keeps its matching state: theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libsynctex.so\nleak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0) {
    fuzz_pdf(std::move(file));
  } else {
    fuzz_synctex(file);
  }
  return 0;
}
