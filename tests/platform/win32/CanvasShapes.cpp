// Draws the table of shapes through the backend the program is linked with and writes each as
// FOLDER/NAME.ppm: on Linux through Qt, the reference the Windows build compares with.
//   canvas_shapes FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/platform/win32/ShapeCases.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: canvas_shapes FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const shapes::TShapeCase& shape : shapes::ShapeCases()) {
    const shapes::TSurface surface =
        shapes::DrawCase(shape, [](platform::TPixels& p) { return platform::DefaultBackend().NewPainter(p); });
    const std::string path = (folder / (shape.Name + ".ppm")).string();
    if (!shapes::WritePpm(path, shape.Width, shape.Height, shapes::Colours(surface.Pixels))) {
      std::fprintf(stderr, "canvas_shapes: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
