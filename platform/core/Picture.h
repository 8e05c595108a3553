// A picture of any registered kind, loaded from a file chosen by its extension.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Graphic.h"

namespace platform {

class TBitmap;

/// Holds one graphic of any kind, or none, and tells its owner when it changes.
class NEWTRACKBAR_EXPORT TPicture : public TObject {
 public:
  /// An empty picture.
  TPicture();
  /// Frees the graphic.
  ~TPicture() override;

  /// The graphic held, or nullptr.
  TGraphic* Graphic() const { return FGraphic.get(); }
  /// Holds graphic instead of the one held (which is freed), and fires OnChange.
  void SetGraphic(std::unique_ptr<TGraphic> graphic);
  /// The picture as a bitmap; a picture of another kind, or none, is replaced by an empty one.
  TBitmap& Bitmap();
  /// The graphic's size, or 0 when there is none.
  ///@{
  int Width() const;
  int Height() const;
  ///@}

  /// Chooses the picture kind by the file's extension. On failure the picture is unchanged.
  void LoadFromFile(const std::string& fileName);
  /// Takes a copy of source's picture; kinds that hold file data share it with the copy.
  void Assign(const TPicture& source);
  /// Leaves the picture empty.
  void Clear();

  /// Counts the graphics the picture has held: a new one counts, drawing on a bitmap does not.
  unsigned Generation() const { return FGeneration; }

  /// Called when the picture holds another graphic, or its bitmap was drawn on or resized.
  std::function<void()> OnChange;

 private:
  void Changed();
  std::unique_ptr<TGraphic> FGraphic;
  unsigned FGeneration = 0;
};

}  // namespace platform
