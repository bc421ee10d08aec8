/*
 * Tests record_privacy_event, which appends a PrivacyEvent built from a preview to the document's
 * privacy_history. Changing the preview after the first call shows that each stored event keeps
 * the values it had when recorded.
 */
#include <gtest/gtest.h>

#include "model/sample.hpp"
#include "privacy/privacy_history.hpp"

namespace corvel {
namespace {

TEST(PrivacyHistory, EventCopiesThePreview) {
  CorvelDocument doc = sample();
  PrivacyPreview preview;
  preview.source = "Methodology";
  preview.route = "Safe cloud adapter";
  preview.route_kind = PrivacyRoute::SafeCloud;
  preview.action = ReviewAction::ArgumentCheck;
  preview.outgoing_chars = 321;
  preview.masked_items = {"IRB-7712 -> [DATASET_4]", "Dr. Ilse Brandt -> [PERSON_5]"};
  record_privacy_event(doc, preview);
  // These changes come after the first event is recorded, so they must show up only in the second
  // event.
  preview.route = "Local model adapter";
  preview.masked_items.clear();
  preview.action = ReviewAction::Summarize;
  record_privacy_event(doc, preview);

  ASSERT_EQ(doc.privacy_history.size(), 2u);
  // The action is stored as its display name ("Argument check"), next to the route label, source,
  // outgoing count and masked entries.
  EXPECT_EQ(doc.privacy_history[0],
            (PrivacyEvent{"Argument check",
                          "Safe cloud adapter",
                          "Methodology",
                          321,
                          {"IRB-7712 -> [DATASET_4]", "Dr. Ilse Brandt -> [PERSON_5]"}}));
  EXPECT_EQ(doc.privacy_history[1].action, "Summarize");
  EXPECT_EQ(doc.privacy_history[1].route, "Local model adapter");
  EXPECT_TRUE(doc.privacy_history[1].masked_items.empty());
}

}  // namespace
}  // namespace corvel
