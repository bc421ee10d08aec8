#pragma once

#include "app/corvel_app.hpp"

namespace corvel::ui {

// What a request sends, under its summary: the masked items, the words of a name left in the
// clear (each with "Mask it too"), and the exact payload, system text first. The Review tab's
// card and the chat's payload window show the same.
void draw_payload_details(CorvelApp& app, const PrivacyPreview& preview);

}  // namespace corvel::ui
