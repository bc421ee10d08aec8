/*
 * Gives the on-screen label for each inspector tab and PDF layout. A value outside the enumerators
 * falls out of the switch and gets the first enumerator's label.
 */
#include "app/views.hpp"

namespace corvel {

std::string_view label_of(InspectorTab tab) {
  switch (tab) {
    case InspectorTab::Review:
      return "Review";
    case InspectorTab::Build:
      return "Build";
    case InspectorTab::Refs:
      return "Refs";
  }
  return "Review";
}

std::string_view label_of(PdfLayout layout) {
  switch (layout) {
    case PdfLayout::SourceAndPdf:
      return "Source + PDF";
    case PdfLayout::SourceOnly:
      return "Source only";
    case PdfLayout::PdfOnly:
      return "PDF only";
    case PdfLayout::DetachedPdf:
      return "Detached PDF";
  }
  return "Source + PDF";
}

}  // namespace corvel
