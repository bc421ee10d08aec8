#include <cstdio>

#include "model/document.hpp"
#include "model/sample.hpp"

// Until the window exists, show the sample draft so the build can be seen to work.
int main() {
  const std::string text = corvel::full_text(corvel::sample());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}
