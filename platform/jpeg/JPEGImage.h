// The JPEG picture: the file's bytes read whole at load, the header facts, and a decode kept
// for the picture and all its clones, made on a worker thread ahead of the first draw
// (DecodeAhead, Ready) or, failing that, at the first draw, which waits for it. A program
// that must not wait asks Ready first and draws once WhenDecoded tells it the decode ended.
//
// The file's bytes are freed once nothing can need them: when the kept decode covers the
// whole picture, or covers the part that DecodeAhead was told is the most any draw asks for.
// The picture and its clones share the bytes and the decode, so that part holds for all.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/jpeg/DecodeScheduler.h"
#include "platform/core/Graphic.h"
#include "platform/jpeg/JpegDecoder.h"

namespace platform {

// The largest frame file that is read. A 100 Mpx photograph takes about 25 MB at quality 85,
// and about 170 MB at quality 100 with full colour resolution and heavy noise (measured); a
// larger file is padding or not a picture, and is refused before a byte of it is read.
inline constexpr std::size_t kJpegMaxFileSize = std::size_t{256} << 20;

class TJPEGImage : public TGraphic {
 public:
  TJPEGImage();
  ~TJPEGImage() override;

  // Width and height from the header; 0 for an empty file or before a load.
  int Width() const override;
  int Height() const override;
  // True until a file has been loaded. An empty (zero-byte) file is a loaded picture: it has
  // no size and fails with libjpeg's error when it is drawn.
  bool Empty() const override;
  // Shares the file data and the decode with the copy.
  std::unique_ptr<TGraphic> Clone() const override;
  // True for a clone of this picture (or the picture it was cloned from): they share the
  // file data and the decode.
  bool SameAs(const TGraphic& other) const override;
  // A JPEG has no transparency.
  bool Opaque() const override { return true; }
  // Reads the whole file, into one buffer of its size, and, unless it is empty, its header. A
  // name that is not a regular file that can be opened for reading throws EFOpenError with the
  // name as given; a file larger than kJpegMaxFileSize throws EFileTooLarge without reading
  // it; a header that cannot be read throws EJPEG. On failure the picture keeps what it held.
  // A file that changes while it is read gives what could be read of it, up to the size it
  // had when it was opened.
  void LoadFromFile(const std::string& fileName) override;
  // Draws the picture at natural size, cut at maxWidth × maxHeight, decoding it first if the
  // kept decode does not cover that part; a decode already on its way is waited for. A
  // decoding error is thrown as EJPEG, and thrown again by every later draw without decoding
  // again; so is EOutOfMemory for a decode that ran out of memory even alone. Decoding
  // errors are thrown only here and by DecodedImage, on the drawing thread.
  void Draw(TPaintPeer& surface, int x, int y, int maxWidth, int maxHeight) override;

  // Whether a draw of maxWidth × maxHeight would not wait for a decode: that part is decoded,
  // or its failure known, or no worker could decode it (the draw then decodes it itself).
  // Otherwise starts its decode on a worker unless one is on its way, and returns false.
  // Never throws the picture's errors: the draw does.
  bool Ready(int maxWidth, int maxHeight);
  // onDecoded is called once, on the drawing thread (through its event loop) and under the
  // application's guard, when the decode on its way ends, unless it was withdrawn. It
  // replaces one given before; nothing calls it when no decode is on its way.
  void WhenDecoded(std::function<void()> onDecoded);

  // Promises that no draw of this picture or its clones asks for more than maxWidth ×
  // maxHeight from the top-left (a later draw asking for more is cut to it; a second promise
  // can only narrow the first), and starts decoding that part on a worker unless it is
  // decoded or on its way. Once it is decoded the file's bytes are freed.
  void DecodeAhead(int maxWidth, int maxHeight);

  // The header facts of the loaded file (all zero for an empty file).
  const JpegHeader& Header() const;
  // The file's size in bytes, also once the bytes are freed.
  std::size_t DataSize() const;
  // Whether the file's bytes are still held, by the picture or by a decode on its way.
  bool HoldsFileData() const;
  // The decoded top-left part covering maxWidth × maxHeight (decoding if needed, as Draw);
  // nullptr when nothing is loaded or the part is empty. The pointer stays valid while the
  // picture lives; a later call that decodes more replaces the pixels it points to.
  const DecodedPixels* DecodedImage(int maxWidth, int maxHeight);
  // How many decodes the shared data has gone through, clones included.
  int DecodeCount() const;
  // The decode on its way, or nullptr.
  TDecodeScheduler::TTicket* PendingDecode() const;
  // How many pictures wait, in all, for the drawing thread's event loop to tell them that
  // their decode ended: at most the pictures alive whose decode ended since the loop last ran,
  // and none while no application runs one.
  static std::size_t EndedDecodesQueued();

  // Shared by the picture and its clones; opaque outside the picture's own code.
  struct TData;

 private:
  std::shared_ptr<TData> FData;
};

// Decodes the JPEG pictures among these ahead of the view, in this order of interest (before
// any other decode waiting), each covering maxWidth × maxHeight from its top-left, which is
// all that any draw of them will ask for: see TJPEGImage::DecodeAhead. Other kinds of
// picture, and null ones, are passed over.
void DecodeAhead(const std::vector<TGraphic*>& order, int maxWidth, int maxHeight);

// Whether graphic draws maxWidth × maxHeight from its top-left without waiting for a decode:
// true for every picture but a JPEG one whose decode of that part has not ended yet (see
// TJPEGImage::Ready).
bool ReadyToDraw(TGraphic* graphic, int maxWidth, int maxHeight);

// Calls onDecoded on the GUI thread when graphic's decode on its way ends (see
// TJPEGImage::WhenDecoded); for any other picture, or with no decode on its way, nothing calls
// it.
void WhenDecoded(TGraphic* graphic, std::function<void()> onDecoded);

}  // namespace platform
