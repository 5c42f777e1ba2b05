// Placeholder art until the real generator lands; replace this file whole.
#include <cstdio>
#include <vector>
#include "platform/bitmap.h"
static void Emit(FILE* f, const char* name, int w, int h) {
  BitmapPixels b{w, h, std::vector<Colour>(static_cast<size_t>(w * h), 0xFFFFFF)};
  for (int i = 0; i < w * h; i += 7) b.pixels[static_cast<size_t>(i)] = static_cast<Colour>(i * 977);
  auto bytes = EncodeBitmap(b);
  std::fprintf(f, "const unsigned char %s[] = {", name);
  for (auto c : bytes) std::fprintf(f, "%u,", c);
  std::fprintf(f, "};\nconst unsigned %sSize = %zu;\n", name, bytes.size());
}
int main(int, char** argv) {
  FILE* f = std::fopen(argv[1], "w");
  std::fprintf(f, "#include \"resources/art.h\"\n");
  Emit(f, "kToolbarBitmap", 96, 16);
  Emit(f, "kProgramIcon", 64, 64);
  std::fclose(f);
  std::fclose(std::fopen(argv[2], "w"));
}
