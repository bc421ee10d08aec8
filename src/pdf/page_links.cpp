/*
 * Finds the link under a point of a page and decides whether an external link's address may be
 * opened, giving either the address to hand on or a sentence saying why not. address_to_open
 * checks in turn that the address is not empty, that it is printable ASCII without spaces, and
 * that it has a scheme. It then applies one rule per scheme. http and https with a host, and
 * mailto with a recipient, pass and are rebuilt with the lower-cased scheme.
 */
#include "pdf/page_links.hpp"

#include <algorithm>

namespace corvel::pdf {
namespace {

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
  // Only ASCII capitals change; every other byte passes through as it is.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The scheme of an absolute address (RFC 3986: a letter, then letters, digits, + - .), or
// empty for a relative one.
std::string_view scheme_of(std::string_view address) {
  const std::size_t colon = address.find(':');
  // No colon, a colon at the start, or a first character that is not a letter means a relative
  // address. Examples: ":x" and "1a:b".
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(address[0])) return {};
  const std::string_view scheme = address.substr(0, colon);
  const bool valid = std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
  // One bad character, as in "a b:c", makes the whole address count as relative.
  return valid ? scheme : std::string_view();
}

}  // namespace

const PageLink* link_at(const std::vector<PageLink>& links, double x, double y) {
  // The reverse walk returns on the first hit, which is the latest entry in the list.
  for (auto link = links.rbegin(); link != links.rend(); ++link) {
    // Points into the caller's vector, so the pointer is valid only while that vector is
    // unchanged.
    if (link->area.contains(x, y)) return &*link;
  }
  return nullptr;
}

std::expected<std::string, std::string> address_to_open(std::string_view address) {
  if (address.empty()) return std::unexpected("The link has no address.");
  const bool printable = std::all_of(address.begin(), address.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Accepts bytes 0x21 to 0x7E, which rejects spaces, control characters and every non-ASCII
    // byte.
    return byte > 0x20 && byte < 0x7F;
  });
  if (!printable) {
    return std::unexpected("The link's address holds spaces or control characters: not opened.");
  }
  std::string scheme(scheme_of(address));
  // Schemes compare without case, so "HTTP:" and "Http:" both match "http".
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), lower);
  if (scheme.empty()) {
    return std::unexpected(
        "The link's address is not a web address (it names no http, https "
        "or mailto): not opened.");
  }
  // Lowering keeps the length, so scheme.size() + 1 skips exactly the scheme and its colon.
  const std::string_view rest = address.substr(scheme.size() + 1);
  if (scheme == "http" || scheme == "https") {
    if (!rest.starts_with("//") || rest.size() == 2 || rest[2] == '/' || rest[2] == '?' ||
        rest[2] == '#') {
      return std::unexpected("The link's web address names no host: not opened.");
    }
    // The rest is kept as written; only the scheme is normalised.
    return scheme + ":" + std::string(rest);
  }
  if (scheme == "mailto") {
    if (rest.empty()) return std::unexpected("The link's mail address names nobody: not opened.");
    return scheme + ":" + std::string(rest);
  }
  if (scheme == "file") {
    return std::unexpected(
        "Corvel does not open file: links from a PDF: they lead to files on "
        "this computer.");
  }
  if (scheme == "javascript" || scheme == "vbscript") {
    return std::unexpected("Corvel does not open " + scheme + ": links: they run a script.");
  }
  if (scheme == "data") {
    return std::unexpected("Corvel does not open data: links: they carry their own content.");
  }
  // Any other scheme, such as ftp, gets this general refusal.
  return std::unexpected("Corvel opens only http, https and mailto links from a PDF, not " +
                         scheme + ":.");
}

}  // namespace corvel::pdf
