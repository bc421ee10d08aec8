#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/headless.hpp"
#include "ui/imgui_compat.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::workspace_app;
using namespace ui::keys;

// Characters beyond U+FFFF: a math letter, an emoji and a rare CJK ideograph.
const std::string kWide = "\U0001D400 \U0001F600 \U0002000B";
// A point of the window with no widget under it: a click there leaves any field.
const ImVec2 kNowhere(4.0F, 600.0F);

struct FieldCase {
  const char* name;
  // Puts the text into the place the field edits, and shows the field.
  std::function<void(CorvelApp&, const std::string&)> prepare;
  // Gives the field the keyboard, as a user would.
  std::function<void(ui::HeadlessUi&)> focus;
  // Leaves the field the way that keeps what was typed.
  std::function<void(ui::HeadlessUi&)> leave;
  // Where the text is found once the field was left.
  std::function<std::string(const CorvelApp&)> kept;
};

const FieldCase kFields[] = {
    {"section title dialog",
     [](CorvelApp& app, const std::string& text) {
       app.document.sections[2].title = text;
       app.active_section = 2;
     },
     [](ui::HeadlessUi& harness) {
       ASSERT_TRUE(harness.click("Rename##sections"));
       // The title field takes the keyboard a frame after the dialog appears.
       harness.frame();
       harness.frame();
     },
     [](ui::HeadlessUi& harness) { ASSERT_TRUE(harness.click("Rename##section_dialog")); },
     [](const CorvelApp& app) { return app.document.sections[2].title; }},
    {"sensitive term", [](CorvelApp& app, const std::string& text) { app.new_term = text; },
     [](ui::HeadlessUi& harness) {
       ASSERT_TRUE(harness.click("Sensitive terms"));
       ASSERT_TRUE(harness.click("##new_term"));
     },
     [](ui::HeadlessUi& harness) { ASSERT_TRUE(harness.click("Add")); },
     [](const CorvelApp& app) { return app.document.sensitive_terms.back(); }},
    {"chat draft",
     [](CorvelApp& app, const std::string& text) {
       app.view.show_chat = true;
       app.chat_input = text;
     },
     [](ui::HeadlessUi& harness) { ASSERT_TRUE(harness.click("##chat_input")); },
     [](ui::HeadlessUi& harness) { harness.click_at(kNowhere); },
     [](const CorvelApp& app) { return app.chat_input; }},
    {"source notes",
     [](CorvelApp& app, const std::string& text) {
       app.view.inspector_tab = InspectorTab::Refs;
       app.source_text = text;
     },
     [](ui::HeadlessUi& harness) {
       ASSERT_TRUE(harness.click("Import source notes"));
       ASSERT_TRUE(harness.click("##source_text"));
     },
     [](ui::HeadlessUi& harness) { harness.click_at(kNowhere); },
     [](const CorvelApp& app) { return app.source_text; }},
};

// A field whose text already holds such characters keeps them through focusing, an edit of
// another character and leaving, and one typed from the keyboard arrives whole.
TEST(WideCharacterFields, KeepTheTextAndTakeTypedCharactersWhole) {
  for (const FieldCase& field : kFields) {
    SCOPED_TRACE(field.name);
    CorvelApp app = workspace_app();
    field.prepare(app, kWide + " x");
    ui::HeadlessUi harness(app);
    harness.frame();
    field.focus(harness);
    harness.press_key(kEnd);
    harness.press_key(kBackspace);
    harness.type("y\U0001F600");
    field.leave(harness);
    EXPECT_EQ(field.kept(app), kWide + " y\U0001F600");
    // Left for good: typing goes nowhere near the text.
    harness.type("z");
    EXPECT_EQ(field.kept(app), kWide + " y\U0001F600");
  }
}

// The chat draft as the plain toolkit field it is: Escape takes an edit back, copy and paste
// carry the characters whole, and a pasted private-use character stays itself even where it
// could be mistaken for a stand-in.
TEST(WideCharacterFields, EscapeCopyAndPasteKeepTheCharacters) {
  CorvelApp app = workspace_app();
  app.view.show_chat = true;
  app.chat_input = kWide;
  ui::HeadlessUi harness(app);
  harness.frame();
  ASSERT_TRUE(harness.click("##chat_input"));
  harness.press_key(kEnd);
  harness.type("zz");
  EXPECT_EQ(app.chat_input, kWide + "zz");
  harness.press_key(kEscape);
  EXPECT_EQ(app.chat_input, kWide);

  ASSERT_TRUE(harness.click("##chat_input"));
  harness.press_key('A', ui::kCtrl);
  harness.press_key('C', ui::kCtrl);
  EXPECT_EQ(std::string(ImGui::GetClipboardText()), kWide);
  harness.press_key(kEnd);
  harness.press_key('V', ui::kCtrl);
  EXPECT_EQ(app.chat_input, kWide + kWide);

  const std::string private_use = "\uE000\uE001\uE002\U0001F601";
  ImGui::SetClipboardText(private_use.c_str());
  harness.press_key('V', ui::kCtrl);
  EXPECT_EQ(app.chat_input, kWide + kWide + private_use);
  harness.click_at(kNowhere);
  EXPECT_EQ(app.chat_input, kWide + kWide + private_use);
}

// In the toolkit's own field a character beyond U+FFFF is one step of the cursor and one
// backspace, never half of one.
TEST(WideCharacterFields, ArrowsAndBackspaceTakeAWideCharacterWhole) {
  CorvelApp app = workspace_app();
  app.view.show_chat = true;
  app.chat_input = kWide;
  ui::HeadlessUi harness(app);
  harness.frame();
  ASSERT_TRUE(harness.click("##chat_input"));
  harness.press_key(kEnd);
  harness.press_key(kLeft);
  harness.press_key(kLeft);
  harness.press_key(kBackspace);
  harness.type("x");
  harness.click_at(kNowhere);
  EXPECT_EQ(app.chat_input, "\U0001D400 x \U0002000B");
}

}  // namespace
}  // namespace corvel
