// Build-time helper: writes a C++ source that holds a file's bytes as an array, so the
// program carries its fonts and looks the same on every machine.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: embed_binary INPUT OUTPUT SYMBOL\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::string out = "#include <cstddef>\nextern const unsigned char ";
  out += argv[3];
  out += "[];\nextern const std::size_t ";
  out += argv[3];
  out += "_size;\nalignas(16) const unsigned char ";
  out += argv[3];
  out += "[] = {\n";
  char buf[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%u,", static_cast<unsigned>(bytes[i]));
    out += buf;
    if (i % 32 == 31) out += '\n';
  }
  out += "};\nconst std::size_t ";
  out += argv[3];
  out += "_size = " + std::to_string(bytes.size()) + ";\n";
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out;
  return file ? 0 : 1;
}
