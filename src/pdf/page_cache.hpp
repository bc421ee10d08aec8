#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

#include "pdf/page_layout.hpp"

namespace corvel::pdf {

// Rendered pages held as textures: least recently shown goes first once the budget is spent,
// except the pages on screen, so the memory held stays bounded whatever the page count.
class PageCache {
 public:
  struct Entry {
    std::uint64_t texture = 0;
    double scale = 0.0;  // pixels per point it was drawn at
    std::size_t bytes = 0;
  };

  explicit PageCache(std::size_t budget_bytes) : budget_(budget_bytes) {}

  const Entry* find(std::size_t page) const;
  // Marks the page as just shown.
  void touch(std::size_t page);
  // Holds a new texture for the page (its old one is returned for release), then evicts the
  // least recently shown pages outside `keep` until the budget holds. Returns the textures to
  // release.
  std::vector<std::uint64_t> insert(std::size_t page, Entry entry, PageLayout::Range keep);
  // Drops the page, returning its texture for release.
  std::optional<std::uint64_t> erase(std::size_t page);
  // The pages held, in no order.
  std::vector<std::size_t> pages() const;
  // Every texture, for release; the cache is empty after.
  std::vector<std::uint64_t> clear();

  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return entries_.size(); }
  std::size_t budget() const { return budget_; }

 private:
  struct Slot {
    Entry entry;
    std::list<std::size_t>::iterator order;
  };
  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::list<std::size_t> order_;  // most recently shown first
  std::unordered_map<std::size_t, Slot> entries_;
};

// The pages worth drawing now, most wanted first: those on screen from the middle outwards,
// then up to `ahead` beyond each end, below before above (reading goes down).
std::vector<std::size_t> pages_to_render(PageLayout::Range visible, std::size_t page_count,
                                         std::size_t ahead);

}  // namespace corvel::pdf
