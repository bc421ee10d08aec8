/*
 * Acts on a click on a page link according to the link's kind. An internal link pushes the current
 * anchor onto view.back, dropping the oldest beyond kBackPlaces, and sets a go-to request for the
 * view; pdf_go_back pops the latest into go_to_anchor. An external address, once
 * pdf::address_to_open accepts it, waits in address_prompt. It opens only when
 * answer_address_prompt gets a yes, on an OpenAddress job.
 */
#include <string>

#include "app/job_runner.hpp"
#include "app/jobs.hpp"
#include "app/pdf_actions.hpp"
#include "app/status.hpp"
#include "platform/open_file.hpp"

// Links on the pages: internal ones move the view, external ones open after a yes.
namespace corvel {

void follow_pdf_link(CorvelApp& app, const pdf::PageLink& link) {
  PdfView& view = app.pdf;
  switch (link.kind) {
    case pdf::LinkKind::Internal:
      // A target beyond the loaded document's pages is ignored without a message or a Back entry.
      if (link.page >= view.sizes.size()) return;
      if (view.back.size() >= kBackPlaces) view.back.erase(view.back.begin());
      view.back.push_back(view.anchor);
      // A target with a height goes to that point on the page; one without a height goes to the
      // page itself.
      if (link.y) {
        view.go_to_point = {link.page, *link.y};
      } else {
        view.go_to_page = link.page;
      }
      report(app, "Page " + std::to_string(link.page + 1) + ". Back (Alt+Left) returns.");
      return;
    case pdf::LinkKind::External: {
      auto address = pdf::address_to_open(link.address);
      if (!address) {
        report(app, address.error() + " (" + link.address + ")", Severity::Warning);
        return;
      }
      view.address_prompt = std::move(*address);
      return;
    }
    case pdf::LinkKind::Refused:
      report(app, "This link " + link.address + ": Corvel does not follow such links.",
             Severity::Warning);
      return;
  }
}

void pdf_go_back(CorvelApp& app) {
  PdfView& view = app.pdf;
  // With no document loaded the remembered place stays for later.
  if (view.back.empty() || view.sizes.empty()) return;
  view.go_to_anchor = view.back.back();
  view.back.pop_back();
}

void answer_address_prompt(CorvelApp& app, bool open) {
  if (!app.pdf.address_prompt) return;
  // The prompt is cleared on either answer, so each address is asked about once.
  std::string address = std::move(*app.pdf.address_prompt);
  app.pdf.address_prompt.reset();
  // A yes while an open job runs is dropped, not queued.
  if (!open || job_running(app, JobKind::OpenAddress)) return;
  // Checked again: only what the rule lets through ever reaches the opener.
  const auto checked = pdf::address_to_open(address);
  if (!checked) {
    report(app, checked.error(), Severity::Warning);
    return;
  }
  run_job(app, JobKind::OpenAddress, "Opening the address...",
          [address = *checked, opener = app.address_opener]() -> JobFinish {
            auto opened = opener.empty() ? platform::open_address(address)
                                         : platform::open_address(address, opener);
            return finish_with([address, opened = std::move(opened)](CorvelApp& app) {
              if (opened) {
                report(app, "Opened " + address + " in the browser.");
              } else {
                report_error(app, "Could not open " + address + ": " + opened.error());
              }
            });
          });
}

}  // namespace corvel
