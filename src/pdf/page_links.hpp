#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/pdf_document.hpp"

namespace corvel::pdf {

// Where a link of a page leads.
enum class LinkKind {
  Internal,  // a place in the same document (contents, \ref, \cite)
  External,  // a web or mail address (whether it may be opened is address_to_open's rule)
  Refused,   // something Corvel never does for a PDF: start a program, open another file, run a
             // script
};

// A link of a page: where it is, in points from the page's top-left corner (y downwards, the
// page's rotation and crop box applied, as PageRect and TextBox are), and where it leads.
struct PageLink {
  PageRect area;
  LinkKind kind = LinkKind::Internal;
  // Internal: the page it goes to (from 0), and the height on it in points from its top when
  // the destination gives one.
  std::size_t page = 0;
  std::optional<double> y;
  // External: the address, printable ASCII (other bytes percent-encoded). Refused: what the
  // link would do, in words ("starts a program: run.sh").
  std::string address;
};

// The link under a point of a page, the last drawn (topmost) when links overlap.
const PageLink* link_at(const std::vector<PageLink>& links, double x, double y);

// The address an external link may open in the browser: http and https with a host, or mailto
// with a recipient; the scheme lower-cased. Anything else (file:, javascript:, data:, other
// schemes, relative or empty addresses, spaces or control characters) is refused with a
// sentence saying why.
std::expected<std::string, std::string> address_to_open(std::string_view address);

}  // namespace corvel::pdf
