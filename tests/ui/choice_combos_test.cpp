#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/views.hpp"
#include "latex/toolchain.hpp"
#include "privacy/preview.hpp"
#include "ui/headless.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::shown;

// Every choice box lists every value of its enum, read from the enum's own list: a value added
// there shows up here with no other edit.
TEST(ChoiceCombos, ListEveryValueOfTheirEnum) {
  struct Case {
    const char* combo;
    void (*prepare)(CorvelApp&);
    std::vector<std::string> labels;
  };
  std::vector<Case> cases;
  {
    Case layouts{
        "##layout_select", [](CorvelApp& a) { a.view.editor_view = EditorView::Source; }, {}};
    for (PdfLayout layout : kAllPdfLayouts) layouts.labels.emplace_back(label_of(layout));
    cases.push_back(layouts);
  }
  {
    Case engines{
        "##engine_select", [](CorvelApp& a) { a.view.inspector_tab = InspectorTab::Build; }, {}};
    for (LatexEngine engine : kAllLatexEngines) {
      engines.labels.emplace_back(engine_display_name(engine));
    }
    cases.push_back(engines);
  }
  {
    Case actions{
        "##action_select", [](CorvelApp& a) { a.view.inspector_tab = InspectorTab::Review; }, {}};
    for (ReviewAction action : kAllReviewActions) actions.labels.emplace_back(label_of(action));
    cases.push_back(actions);
  }
  for (const Case& c : cases) {
    CorvelApp app = testing::workspace_app();
    c.prepare(app);
    ui::HeadlessUi harness(app);
    harness.frame();
    ASSERT_TRUE(harness.click(c.combo)) << c.combo;
    harness.frame();
    for (const std::string& label : c.labels) EXPECT_TRUE(shown(label)) << c.combo << ": " << label;
  }
}

}  // namespace
}  // namespace corvel
