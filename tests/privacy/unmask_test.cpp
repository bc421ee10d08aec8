/*
 * Tests restore_masked_text, which takes a model answer and the preview's "original ->
 * placeholder" entries and puts each original back where its exact placeholder appears. The second
 * test restores the sample's SafeCloud preview and checks that the name and identifier return.
 */
#include <gtest/gtest.h>

#include "model/sample.hpp"
#include "privacy/preview.hpp"
#include "privacy/unmask.hpp"

namespace corvel {
namespace {

TEST(RestoreMaskedText, PutsTheOriginalsBackInOnePass) {
  // The entry "a -> b -> [SENSITIVE_1]" splits at its last arrow, so its original is "a -> b". The
  // two email entries share an original but have distinct placeholders.
  const std::vector<std::string> items = {
      "IRB-7712 -> [DATASET_4]",        "Dr. Ilse Brandt -> [PERSON_5]", "a -> b -> [SENSITIVE_1]",
      "[PERSON_5] -> [ORGANIZATION_2]", "x@y.org -> [EMAIL_1]",          "x@y.org -> [EMAIL_2]"};
  struct Case {
    const char* answer;
    const char* restored;
  };
  // [PERSON_50] has no entry, so it is left alone rather than partly read as [PERSON_5]. Brackets
  // around a placeholder also stay.
  for (const Case& c : {
           Case{"[PERSON_5] approved [DATASET_4].", "Dr. Ilse Brandt approved IRB-7712."},
           Case{"[PERSON_50] and [PERSON_5]", "[PERSON_50] and Dr. Ilse Brandt"},
           Case{"[[EMAIL_1]] ([EMAIL_2])", "[x@y.org] (x@y.org)"},
           // Restored text is not read again for placeholders.
           Case{"[ORGANIZATION_2]", "[PERSON_5]"},
           Case{"[SENSITIVE_1]", "a -> b"},
           Case{"no placeholders [here", "no placeholders [here"},
           Case{"", ""},
       }) {
    EXPECT_EQ(restore_masked_text(c.answer, items), c.restored) << c.answer;
  }
  // With no entries, the answer comes back unchanged.
  EXPECT_EQ(restore_masked_text("[PERSON_5]", {}), "[PERSON_5]");
}

TEST(RestoreMaskedText, UndoesTheSafeCloudPreviewOfTheSample) {
  const CorvelDocument document = sample();
  const DocumentSection& methodology = document.sections[2];
  const PrivacyPreview preview =
      build_preview(document, methodology, ReviewAction::Simplify, PrivacyRoute::SafeCloud);
  ASSERT_FALSE(preview.masked_items.empty());
  // The offset 9 skips "Context:\n", so only the masked context is restored, not the task head.
  const std::string context = preview.payload.substr(preview.payload.find("Context:\n") + 9);
  // The masked context, once restored, reads like the section with its spaces joined.
  const std::string restored = restore_masked_text(context, preview.masked_items);
  EXPECT_NE(restored.find("Dr. Ilse Brandt"), std::string::npos);
  EXPECT_NE(restored.find("IRB-7712"), std::string::npos);
  // No person placeholder may be left after restoring.
  EXPECT_EQ(restored.find("[PERSON_"), std::string::npos);
}

}  // namespace
}  // namespace corvel
