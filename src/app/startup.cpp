#include "app/startup.hpp"

#include "model/sample.hpp"

namespace corvel {

CorvelApp load_app() {
  CorvelApp app;
  app.document = sample();
  app.status = "Started with a local sample document. Save to create an encrypted vault.";
  app.show_start_dialog = true;
  return app;
}

}  // namespace corvel
