/*
 * Reads the link annotations of one PDF page from poppler's core API and turns each into a
 * PageLink. ShownSpace converts PDF user space into points from the crop box's top-left corner
 * with rotation applied, which is the space the rectangles and destination heights are given in.
 * read_core_links clips each rectangle to the page, then read_target dispatches on the action.
 * GoTo actions are resolved to a 0-based page and an optional height, URIs are percent-encoded,
 * named page moves become internal links, and every other action is kept as Refused with a
 * description. Links with an empty clipped area, or with a GoTo that resolves nowhere, are
 * dropped.
 */
#include "pdf/core_links.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <Annot.h>
#include <Catalog.h>
#include <GfxState.h>
#include <Link.h>
#include <PDFDoc.h>
#include <Page.h>

namespace corvel::pdf {
namespace {

// A page's user space as shown: points from its crop box's top-left corner, rotation applied,
// as the renderer and the text boxes see it.
class ShownSpace {
 public:
  // At 72 dpi one unit is one point, and upsideDown puts the origin at the top. The rotation is
  // normalized to 0–359, so -90 is stored as 270.
  explicit ShownSpace(Page& page)
      : state_(72.0, 72.0, page.getCropBox(), page.getRotate(), /*upsideDown=*/true),
        rotate_(((page.getRotate() % 360) + 360) % 360) {}

  void transform(double x, double y, double& tx, double& ty) const {
    state_.transform(x, y, &tx, &ty);
  }
  // The width and height are those of the crop box as shown, so a rotation of 90 swaps them.
  double width() const { return state_.getPageWidth(); }
  double height() const { return state_.getPageHeight(); }
  // Whether a destination's "top" is a height on the page as shown (not across it).
  bool upright() const { return rotate_ == 0 || rotate_ == 180; }

 private:
  GfxState state_;
  int rotate_;
};

// The bytes of an address outside printable ASCII, percent-encoded as a browser would.
std::string printable(const std::string& uri) {
  // Trims leading spaces and tabs, and trailing whitespace including line ends. Then each byte at
  // or below 0x20, or at or above 0x7F, becomes %XX, so an inner space gives %20 and the byte 0xC3
  // gives %C3. An existing '%' is kept as it is.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t first = 0, last = uri.size();
  while (first < last && (uri[first] == ' ' || uri[first] == '\t')) ++first;
  while (last > first && (uri[last - 1] == ' ' || uri[last - 1] == '\t' || uri[last - 1] == '\n' ||
                          uri[last - 1] == '\r')) {
    --last;
  }
  std::string out;
  out.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) {
    const auto byte = static_cast<unsigned char>(uri[i]);
    if (byte > 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// A missing string reads as empty, so a message still forms when an action names no file.
std::string text_of(const GooString* text) {
  return text == nullptr ? std::string() : text->toStr();
}

// A destination, named or explicit, as a page of this document and a height on it.
bool resolve(PDFDoc& document, const LinkDest* explicit_dest, const GooString* name,
             PageLink& link) {
  // Holds a looked-up named destination alive while dest points into it. The lookup happens only
  // when there is no explicit destination.
  std::unique_ptr<LinkDest> named;
  const LinkDest* dest = explicit_dest;
  if (dest == nullptr && name != nullptr) {
    named = document.findDest(name);
    dest = named.get();
  }
  if (dest == nullptr || !dest->isOk()) return false;
  // A page reference is turned into a 1-based page number. Any number outside 1..page count,
  // including a failed lookup, makes the destination broken.
  const int number = dest->isPageRef() ? document.findPage(dest->getPageRef()) : dest->getPageNum();
  if (number < 1 || number > document.getNumPages()) return false;
  link.kind = LinkKind::Internal;
  link.page = static_cast<std::size_t>(number - 1);
  // FitR always carries a top. XYZ, FitH and FitBH carry one only when their top is set, and other
  // kinds such as Fit leave y unset, so the link goes to the page without a height.
  const bool has_top =
      dest->getKind() == destFitR || ((dest->getKind() == destXYZ || dest->getKind() == destFitH ||
                                       dest->getKind() == destFitBH) &&
                                      dest->getChangeTop());
  Page* target = document.getPage(number);
  // Without a usable top the link is still good and just opens the page.
  if (!has_top || target == nullptr || !std::isfinite(dest->getTop())) return true;
  const ShownSpace space(*target);
  // On a page rotated by 90 or 270 the PDF top runs across the shown page, so no height is given.
  if (!space.upright()) return true;
  double x = 0, y = 0;
  // Only y is used. For example, on an unrotated page whose crop box spans 0 to 792, a top of 700
  // comes out as y 92.
  space.transform(target->getCropBox()->x1, dest->getTop(), x, y);
  link.y = std::clamp(y, 0.0, space.height());
  return true;
}

// What a named action (hyperref's \Acrobatmenu) does, as a page of this document.
bool resolve_named(PDFDoc& document, const std::string& name, int from, PageLink& link) {
  // from is the 1-based number of the page holding the link. PrevPage on page 1 gives 0, and an
  // unknown name leaves 0, so both return false.
  const int pages = document.getNumPages();
  int to = 0;
  if (name == "NextPage") {
    to = from + 1;
  } else if (name == "PrevPage") {
    to = from - 1;
  } else if (name == "FirstPage") {
    to = 1;
  } else if (name == "LastPage") {
    to = pages;
  }
  if (to < 1 || to > pages) return false;
  link.kind = LinkKind::Internal;
  link.page = static_cast<std::size_t>(to - 1);
  return true;
}

void refuse(PageLink& link, std::string what) {
  link.kind = LinkKind::Refused;
  link.address = std::move(what);
}

// The target of an action; false for one that leads nowhere (a broken destination).
bool read_target(PDFDoc& document, const LinkAction& action, int from, PageLink& link) {
  // Only GoTo can return false. Every other kind yields a link, even if it is a Refused one.
  switch (action.getKind()) {
    case actionGoTo: {
      const auto& go_to = static_cast<const LinkGoTo&>(action);
      return resolve(document, go_to.getDest(), go_to.getNamedDest(), link);
    }
    case actionURI:
      link.kind = LinkKind::External;
      link.address = printable(static_cast<const LinkURI&>(action).getURI());
      return true;
    case actionNamed:
      if (resolve_named(document, static_cast<const LinkNamed&>(action).getName(), from, link)) {
        return true;
      }
      // An unresolved named action is kept as Refused and not dropped, so the viewer can say what
      // it asked for.
      refuse(link, "asks the viewer for \"" +
                       printable(static_cast<const LinkNamed&>(action).getName()) + "\"");
      return true;
    case actionGoToR:
      refuse(link, "opens another file: " +
                       printable(text_of(static_cast<const LinkGoToR&>(action).getFileName())));
      return true;
    case actionLaunch:
      refuse(link, "starts a program or opens a file: " +
                       printable(text_of(static_cast<const LinkLaunch&>(action).getFileName())));
      return true;
    case actionJavaScript:
      refuse(link, "runs a script");
      return true;
    default:
      refuse(link, "asks for an action Corvel does not take");
      return true;
  }
}

}  // namespace

// number is 1-based. A page that cannot be found, or one with no links, gives an empty list.
std::vector<PageLink> read_core_links(PDFDoc& document, int number) {
  std::vector<PageLink> out;
  Page* page = document.getPage(number);
  if (page == nullptr) return out;
  const std::unique_ptr<Links> links = page->getLinks();
  if (!links) return out;
  const ShownSpace space(*page);
  for (AnnotLink* annot : links->getLinks()) {
    if (annot == nullptr || annot->getAction() == nullptr || !annot->getAction()->isOk()) continue;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    annot->getRect(&x1, &y1, &x2, &y2);
    double ax = 0, ay = 0, bx = 0, by = 0;
    space.transform(x1, y1, ax, ay);
    space.transform(x2, y2, bx, by);
    // Held to the page: what lies outside the crop box cannot be pointed at.
    const double left = std::max(0.0, std::min(ax, bx));
    // min and max are needed because the y flip swaps which corner is on top. Each edge is clamped
    // to the shown crop box.
    const double top = std::max(0.0, std::min(ay, by));
    const double right = std::min(space.width(), std::max(ax, bx));
    const double bottom = std::min(space.height(), std::max(ay, by));
    // A link that lies wholly outside the crop box, or has no area, is skipped.
    if (!(right > left && bottom > top)) continue;
    PageLink link;
    link.area = {left, top, right - left, bottom - top};
    // A GoTo whose destination does not resolve is not added.
    if (read_target(document, *annot->getAction(), number, link)) out.push_back(std::move(link));
  }
  return out;
}

}  // namespace corvel::pdf
