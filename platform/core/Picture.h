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
  /// Makes an empty graphic of one kind, for LoadFromFile to load.
  using TGraphicClass = std::function<std::unique_ptr<TGraphic>()>;
  /// Registers the kind of graphic that LoadFromFile makes for files whose extension is
  /// extension (without its dot, in any case), in place of one registered for it before. The
  /// program registers the kinds it reads; none is known until then.
  static void RegisterFileFormat(const std::string& extension, TGraphicClass graphicClass);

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

  /// Chooses the picture kind by the file's extension among those registered; an extension
  /// that none was registered for throws the layer's invalid-picture error. On failure the
  /// picture is unchanged.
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
