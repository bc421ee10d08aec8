/*
 * Decides whether a lower-case word is on a fixed list of common English words: words that start
 * sentences and the generic words institution names are built from. The list is a compile-time
 * array of string views kept in ascending byte order, and is_common_word runs a binary search over
 * it, so a lookup takes at most eight comparisons for the 233 entries. Matching is exact byte
 * equality: the caller must lower-case and strip punctuation first, since "University" or
 * "university," is not found.
 */
#include "privacy/common_words.hpp"

#include <algorithm>
#include <array>

namespace corvel {
namespace {

// Sorted, for a binary search.
constexpr std::array<std::string_view, 233> kCommonWords = {
    "about",       "academy",       "after",       "agency",      "all",         "also",
    "american",    "and",           "annual",      "another",     "any",         "applied",
    "are",         "art",           "arts",        "association", "authority",   "bank",
    "because",     "been",          "before",      "between",     "big",         "black",
    "blue",        "board",         "both",        "british",     "brown",       "bureau",
    "business",    "but",           "can",         "care",        "center",      "central",
    "centre",      "child",         "children",    "church",      "city",        "clinic",
    "clinical",    "college",       "commission",  "committee",   "community",   "company",
    "computer",    "computing",     "corporation", "could",       "council",     "county",
    "court",       "data",          "day",         "department",  "development", "did",
    "division",    "does",          "each",        "early",       "earth",       "east",
    "eastern",     "economic",      "economics",   "education",   "energy",      "engineering",
    "environment", "european",      "even",        "every",       "faculty",     "federal",
    "few",         "first",         "for",         "forest",      "foundation",  "free",
    "from",        "fund",          "general",     "german",      "global",      "golden",
    "good",        "government",    "graduate",    "great",       "green",       "group",
    "had",         "has",           "have",        "health",      "her",         "here",
    "high",        "his",           "history",     "hospital",    "house",       "how",
    "human",       "imperial",      "independent", "industrial",  "information", "institute",
    "institution", "international", "into",        "its",         "joint",       "just",
    "king",        "lab",           "laboratory",  "lake",        "land",        "language",
    "law",         "life",          "little",      "long",        "lower",       "main",
    "many",        "marine",        "may",         "medical",     "medicine",    "memorial",
    "more",        "most",          "mount",       "much",        "museum",      "must",
    "national",    "natural",       "network",     "new",         "north",       "northern",
    "not",         "now",           "office",      "old",         "one",         "only",
    "open",        "other",         "our",         "over",        "park",        "people",
    "policy",      "polytechnic",   "private",     "program",     "programme",   "project",
    "public",      "queen",         "red",         "regional",    "research",    "river",
    "royal",       "saint",         "school",      "science",     "sciences",    "service",
    "she",         "should",        "social",      "society",     "south",       "southern",
    "state",       "station",       "street",      "study",       "such",        "system",
    "technical",   "technology",    "than",        "that",        "the",         "their",
    "them",        "then",          "there",       "these",       "they",        "this",
    "through",     "trust",         "two",         "under",       "union",       "united",
    "university",  "upper",         "very",        "was",         "water",       "way",
    "were",        "west",          "western",     "what",        "when",        "where",
    "which",       "white",         "who",         "will",        "with",        "world",
    "would",       "year",          "you",         "young",       "your"};

}  // namespace

// Binary search depends on the array staying sorted by byte value: a word inserted out of place
// can make its neighbours unfindable with no error. Byte order puts "center" before "centre",
// since at the fifth character 'e' sorts before 'r'. The declared size must also equal the number
// of entries: with fewer, the remaining slots become empty views at the end, which breaks the
// order.
bool is_common_word(std::string_view lower) {
  return std::binary_search(kCommonWords.begin(), kCommonWords.end(), lower);
}

}  // namespace corvel
