#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pdf/pdf_document.hpp"

namespace corvel::pdf {

// The document objects of one PDF file, for rendering jobs that run side by side: a job takes
// one to itself (opening another on the same bytes when all are taken) and gives it back when
// done, so no poppler object is ever used by two threads at once.
class DocumentPool : public std::enable_shared_from_this<DocumentPool> {
 public:
  static std::shared_ptr<DocumentPool> create(PdfDocument first);

  struct Giver {
    std::weak_ptr<DocumentPool> pool;
    void operator()(PdfDocument* document) const;
  };
  using Lease = std::unique_ptr<PdfDocument, Giver>;

  // A document for the caller alone until the lease ends.
  std::expected<Lease, std::string> lease();

  const std::vector<PageSize>& page_sizes() const { return sizes_; }
  std::size_t page_count() const { return sizes_.size(); }

 private:
  DocumentPool(PdfDocument first);
  void give_back(PdfDocument* document);

  // Documents kept open while nobody uses them; more are opened when needed and closed after.
  static constexpr std::size_t kKeptIdle = 4;
  PdfBytes bytes_;
  std::vector<PageSize> sizes_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<PdfDocument>> idle_;
};

}  // namespace corvel::pdf
