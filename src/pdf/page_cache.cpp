/*
 * Holds the textures of rendered pages under a byte budget, evicting the least recently shown
 * first. order_ lists page indices from most to least recent, and each map slot keeps its iterator
 * into that list, so touch, erase and eviction need no search. The cache never frees textures
 * itself: insert, erase and clear return the ids the caller must release. pages_to_render gives
 * the order in which a view asks for pages.
 */
#include "pdf/page_cache.hpp"

namespace corvel::pdf {
namespace {

// The range is inclusive, and an empty range protects nothing.
bool kept(std::size_t page, PageLayout::Range keep) {
  return !keep.empty && page >= keep.first && page <= keep.last;
}

}  // namespace

const PageCache::Entry* PageCache::find(std::size_t page) const {
  const auto it = entries_.find(page);
  return it == entries_.end() ? nullptr : &it->second.entry;
}

void PageCache::touch(std::size_t page) {
  const auto it = entries_.find(page);
  if (it == entries_.end()) return;
  // splice moves the list node itself, so the iterator stored in the slot stays valid.
  order_.splice(order_.begin(), order_, it->second.order);
}

std::vector<std::uint64_t> PageCache::insert(std::size_t page, Entry entry,
                                             PageLayout::Range keep) {
  std::vector<std::uint64_t> released;
  // Replacing a page returns its old texture and removes its bytes before the new entry counts.
  if (auto it = entries_.find(page); it != entries_.end()) {
    released.push_back(it->second.entry.texture);
    bytes_ -= it->second.entry.bytes;
    order_.erase(it->second.order);
    entries_.erase(it);
  }
  order_.push_front(page);
  entries_.emplace(page, Slot{entry, order_.begin()});
  bytes_ += entry.bytes;
  // From the least recently shown end; pages on screen stay even over budget.
  for (auto it = order_.end(); bytes_ > budget_ && it != order_.begin();) {
    --it;
    if (kept(*it, keep) || *it == page) continue;
    const auto slot = entries_.find(*it);
    released.push_back(slot->second.entry.texture);
    bytes_ -= slot->second.entry.bytes;
    entries_.erase(slot);
    it = order_.erase(it);
  }
  return released;
}

// An absent page returns nullopt and leaves the cache unchanged.
std::optional<std::uint64_t> PageCache::erase(std::size_t page) {
  const auto it = entries_.find(page);
  if (it == entries_.end()) return std::nullopt;
  const std::uint64_t texture = it->second.entry.texture;
  bytes_ -= it->second.entry.bytes;
  order_.erase(it->second.order);
  entries_.erase(it);
  return texture;
}

std::vector<std::size_t> PageCache::pages() const {
  return {order_.begin(), order_.end()};
}

std::vector<std::uint64_t> PageCache::clear() {
  std::vector<std::uint64_t> released;
  released.reserve(entries_.size());
  // Textures are gathered from the map before both containers are emptied and the byte count
  // reset.
  for (const auto& [page, slot] : entries_) released.push_back(slot.entry.texture);
  entries_.clear();
  order_.clear();
  bytes_ = 0;
  return released;
}

// Example: visible 2..6 with 10 pages and ahead 2 gives 4, 5, 3, 6, 2, then 7, 1, 8, 0.
std::vector<std::size_t> pages_to_render(PageLayout::Range visible, std::size_t page_count,
                                         std::size_t ahead) {
  std::vector<std::size_t> pages;
  if (visible.empty || page_count == 0) return pages;
  const std::size_t first = visible.first;
  // The last visible page is clamped to the final page so a range past the end adds no missing
  // pages.
  const std::size_t last = std::min(visible.last, page_count - 1);
  const std::size_t middle = first + (last - first) / 2;
  pages.push_back(middle);
  // Tests middle >= first + step, not middle - step >= first, so the unsigned subtraction never
  // wraps.
  for (std::size_t step = 1; middle + step <= last || middle >= first + step; ++step) {
    if (middle + step <= last) pages.push_back(middle + step);
    if (middle >= first + step) pages.push_back(middle - step);
  }
  for (std::size_t step = 1; step <= ahead; ++step) {
    if (last + step < page_count) pages.push_back(last + step);
    if (first >= step) pages.push_back(first - step);
  }
  return pages;
}

}  // namespace corvel::pdf
