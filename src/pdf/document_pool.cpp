/*
 * Shares one PDF's bytes among rendering jobs by leasing out separate document objects. A Lease is
 * a unique_ptr whose Giver deleter hands the document back to the pool if the pool still exists,
 * and deletes it otherwise. lease reuses an idle document or opens a new one from the saved bytes.
 * give_back keeps at most four idle documents and closes the rest.
 */
#include "pdf/document_pool.hpp"

#include <utility>

namespace corvel::pdf {

// The bytes and page sizes are copied before first is moved into the idle list.
DocumentPool::DocumentPool(PdfDocument first) : bytes_(first.bytes()), sizes_(first.page_sizes()) {
  idle_.push_back(std::make_unique<PdfDocument>(std::move(first)));
}

// The constructor is private, so make_shared cannot reach it. The pool must be owned by a
// shared_ptr for weak_from_this in lease to work.
std::shared_ptr<DocumentPool> DocumentPool::create(PdfDocument first) {
  return std::shared_ptr<DocumentPool>(new DocumentPool(std::move(first)));
}

void DocumentPool::Giver::operator()(PdfDocument* document) const {
  if (auto owner = pool.lock()) {
    owner->give_back(document);
  } else {
    delete document;
  }
}

std::expected<DocumentPool::Lease, std::string> DocumentPool::lease() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<PdfDocument> document = std::move(idle_.back());
      idle_.pop_back();
      return Lease(document.release(), Giver{weak_from_this()});
    }
  }
  // Opened outside the lock: the other jobs go on meanwhile.
  auto opened = PdfDocument::open(bytes_);
  if (!opened) return std::unexpected(opened.error());
  return Lease(new PdfDocument(std::move(*opened)), Giver{weak_from_this()});
}

void DocumentPool::give_back(PdfDocument* document) {
  std::unique_ptr<PdfDocument> owned(document);
  std::lock_guard lock(mutex_);
  // Once four documents sit idle, owned goes out of scope and closes the document.
  if (idle_.size() < kKeptIdle) idle_.push_back(std::move(owned));
}

}  // namespace corvel::pdf
