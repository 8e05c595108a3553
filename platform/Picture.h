// A picture of any registered kind, loaded from a file chosen by its extension.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/Graphic.h"

namespace platform {

class TBitmap;

class NEWTRACKBAR_EXPORT TPicture : public TObject {
 public:
  TPicture();
  ~TPicture() override;

  TGraphic* Graphic() const { return FGraphic.get(); }
  void SetGraphic(std::unique_ptr<TGraphic> graphic);
  // The picture as a bitmap; a picture of another kind, or none, is replaced by an empty one.
  TBitmap& Bitmap();
  int Width() const;
  int Height() const;

  // Chooses the picture kind by the file's extension. On failure the picture is unchanged.
  void LoadFromFile(const std::string& fileName);
  // Takes a copy of source's picture; kinds that hold file data share it with the copy.
  void Assign(const TPicture& source);
  // Leaves the picture empty.
  void Clear();

  // Counts the graphics the picture has held: a new one counts, drawing on a bitmap does not.
  unsigned Generation() const { return FGeneration; }

  std::function<void()> OnChange;

 private:
  void Changed();
  std::unique_ptr<TGraphic> FGraphic;
  unsigned FGeneration = 0;
};

}  // namespace platform
