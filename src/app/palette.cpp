/*
 * Filters the fixed palette table by a lowered substring match on label and detail, and runs a
 * command picked by its table position. listed_palette_commands lowers the query once and returns
 * matching indices in table order; the window keeps those indices and hands one to
 * run_palette_command, which maps it to an app change or a started job and then hides the palette.
 */
#include "app/palette.hpp"

#include <string>

#include "app/actions.hpp"
#include "app/jobs.hpp"
#include "app/undo.hpp"
#include "text/unicode.hpp"

namespace corvel {
namespace {

// Expects a query that is already lowered. The label is tried first, so a label match never lowers
// the detail.
bool lists_lowered(std::string_view lowered_query, const PaletteCommand& command) {
  if (lowered_query.empty()) return true;
  if (unicode::to_lower(command.label).find(lowered_query) != std::string::npos) return true;
  return unicode::to_lower(command.detail).find(lowered_query) != std::string::npos;
}

}  // namespace

bool palette_lists(std::string_view query, const PaletteCommand& command) {
  return lists_lowered(unicode::to_lower(query), command);
}

std::vector<std::size_t> listed_palette_commands(std::string_view query) {
  const std::string lowered = unicode::to_lower(query);
  std::vector<std::size_t> listed;
  for (std::size_t i = 0; i < kPaletteCommands.size(); ++i) {
    if (lists_lowered(lowered, kPaletteCommands[i])) listed.push_back(i);
  }
  return listed;
}

void run_palette_command(CorvelApp& app, std::size_t index) {
  app.palette_query.clear();
  // Cases follow kPaletteCommands order, so reordering the table changes what each entry runs. An
  // index past 11 does nothing, but the query is still emptied and the palette still closes.
  switch (index) {
    case 0:
      start_compile(app);
      app.inspector_tab = InspectorTab::Build;
      break;
    case 1:
      start_save(app);
      break;
    case 2:
      app.show_chat = false;
      app.inspector_tab = InspectorTab::Review;
      break;
    case 3:
      app.show_chat = !app.show_chat;
      break;
    case 4:
      app.editor_view = EditorView::Source;
      break;
    case 5:
      app.editor_view = EditorView::Draft;
      break;
    case 6:
      app.editor_view = EditorView::Bibliography;
      break;
    case 7:
      app.show_chat = false;
      app.inspector_tab = InspectorTab::Refs;
      break;
    case 8:
      app.show_settings = true;
      break;
    case 9:
      request_template(app, TemplateChoice::Article);
      break;
    case 10:
      request_template(app, TemplateChoice::Thesis);
      break;
    case 11:
      request_template(app, TemplateChoice::GrantProposal);
      break;
    default:
      break;
  }
  app.show_palette = false;
}

}  // namespace corvel
