// The picture kinds a TPicture can hold.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <memory>
#include <string>

#include "platform/core/Backend.h"
#include "platform/core/Types.h"

namespace platform {

/// A picture of some kind (bitmap, JPEG) that a TPicture holds and a canvas draws.
class NEWTRACKBAR_EXPORT TGraphic : public TObject {
 public:
  /// The natural size in pixels, and whether the graphic holds no picture.
  ///@{
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const = 0;
  ///@}
  /// A new graphic with the same picture. Kinds that hold file data share it with the copy.
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
  /// Replaces the picture by the one in the file; throws when it cannot be read. On failure
  /// the graphic is unchanged.
  virtual void LoadFromFile(const std::string& fileName) = 0;
  /// True when every pixel the graphic draws is opaque.
  virtual bool Opaque() const { return false; }
  /// True when other shows the very same picture data, so that replacing one by the other
  /// changes nothing on screen.
  virtual bool SameAs(const TGraphic& other) const {
    (void)other;
    return false;
  }
  /// Draws the graphic at natural size with its top-left at (x, y); only the part within
  /// maxWidth × maxHeight from its top-left is needed.
  virtual void Draw(TPaintPeer& surface, int x, int y, int maxWidth, int maxHeight) = 0;
};

}  // namespace platform
