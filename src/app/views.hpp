#pragma once

#include <array>
#include <string_view>

namespace corvel {

// What the central area edits.
enum class EditorView { Draft, Source, Bibliography };

// The inspector's tabs, left to right.
enum class InspectorTab { Review, Build, Refs };
inline constexpr std::array<InspectorTab, 3> kAllInspectorTabs = {
    InspectorTab::Review, InspectorTab::Build, InspectorTab::Refs};
// "Review", "Build", "Refs".
std::string_view label_of(InspectorTab tab);

// How the Source view arranges the source and the PDF.
enum class PdfLayout { SourceAndPdf, SourceOnly, PdfOnly, DetachedPdf };
inline constexpr std::array<PdfLayout, 4> kAllPdfLayouts = {
    PdfLayout::SourceAndPdf, PdfLayout::SourceOnly, PdfLayout::PdfOnly, PdfLayout::DetachedPdf};
// "Source + PDF", "Source only", "PDF only", "Detached PDF".
std::string_view label_of(PdfLayout layout);

// The starting points apply_template offers.
enum class TemplateChoice { Article, Thesis, GrantProposal, Sample };

}  // namespace corvel
