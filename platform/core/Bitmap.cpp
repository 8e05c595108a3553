// Bitmaps in memory, keeping their pixel format through resizes and copies.
#include "platform/core/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Exceptions.h"

namespace platform {
namespace {

// Only pf15bit stores two bytes a pixel, so pfDevice and pf32bit count as one layout and switching
// between them needs no conversion.
bool SameLayout(TPixelFormat a, TPixelFormat b) { return (a == pf15bit) == (b == pf15bit); }

}  // namespace

// An empty bitmap gives nullptr, which turns the canvas operations into no-ops instead of writes
// through a null Bits.
TPixels* TBitmapCanvas::Surface() const { return FOwner.Empty() ? nullptr : &FOwner.FPixels; }

void TBitmapCanvas::Changed() {
  if (FOwner.OnChange) FOwner.OnChange();
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) : FFormat(format) {
  SetSize(width, height);
}

void TBitmap::Allocate(int width, int height, TPixelFormat format) {
  // Cleared before the size test, so a zero side leaves Bits null and both dimensions 0, which is
  // the state Empty() looks for.
  FPixels = TPixels{};
  FPixels.Format = format;
  FStore.clear();
  if (width <= 0 || height <= 0) return;
  const int bytesPerPixel = format == pf15bit ? 2 : 4;
  // Rows round up to whole 4-byte words: 3 pixels of pf15bit need 6 bytes and get a stride of 8.
  const int stride = (width * bytesPerPixel + 3) / 4 * 4;
  // White: every channel at its top.
  const std::uint32_t white = format == pf15bit ? 0x7FFF7FFFu : 0xFFFFFFFFu;
  FStore.assign(static_cast<std::size_t>(stride / 4) * height, white);
  FPixels = {reinterpret_cast<std::uint8_t*>(FStore.data()), width, height, stride, format};
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto copy = std::make_unique<TBitmap>();
  copy->FFormat = FFormat;
  copy->Allocate(Width(), Height(), FFormat);
  copy->FStore = FStore;
  // Allocate aimed Bits at the store as it was then; it is set again because assigning the vector
  // may replace that buffer. OnChange is not copied.
  if (!copy->FStore.empty()) copy->FPixels.Bits = reinterpret_cast<std::uint8_t*>(copy->FStore.data());
  return copy;
}

void TBitmap::LoadFromFile(const std::string& fileName) {
  throw EInvalidGraphic("Format de bitmap non supporté : " + fileName);
}

void TBitmap::Draw(TPaintPeer& surface, int x, int y, int maxWidth, int maxHeight) {
  if (Empty()) return;
  const int w = std::min(maxWidth, Width());
  const int h = std::min(maxHeight, Height());
  if (w <= 0 || h <= 0) return;
  // Source and destination have the same size, so a small limit crops the picture at the right and
  // bottom rather than scaling it.
  surface.DrawPixels({x, y, x + w, y + h}, FPixels, {0, 0, w, h});
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == Width() && height == Height()) return;
  const TPixels old = FPixels;
  // Moving the vector keeps its buffer at the same address, so old.Bits stays readable while
  // Allocate builds the new store.
  std::vector<std::uint32_t> oldStore = std::move(FStore);
  Allocate(width, height, FFormat);
  if (!Empty() && old.Bits != nullptr) {
    const int h = std::min(height, old.Height);
    // Counts only the bytes both rows share: going from 10 to 4 pixels wide in a 32-bit format
    // copies 16 bytes a row. Rows are copied singly because the strides may differ.
    const int bytes = std::min(width, old.Width) * (old.Format == pf15bit ? 2 : 4);
    for (int y = 0; y < h; ++y) {
      std::memcpy(FPixels.Bits + static_cast<std::ptrdiff_t>(y) * FPixels.Stride,
                  old.Bits + static_cast<std::ptrdiff_t>(y) * old.Stride, bytes);
    }
  }
  if (OnChange) OnChange();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (SameLayout(format, FFormat)) {
    FFormat = format;
    FPixels.Format = format;
    return;
  }
  FFormat = format;
  if (Empty()) {
    FPixels.Format = format;
    return;
  }
  // Every pixel goes through the canvas, whose pixel rules are the bitmap's own whatever the
  // toolkit converts: 5-bit channels widen by bit replication, 8-bit ones keep their top 5 bits.
  TBitmap target;
  target.FFormat = format;
  target.Allocate(Width(), Height(), format);
  const TRect all{0, 0, Width(), Height()};
  target.Canvas().CopyRect(all, FCanvas, all);
  // The buffer moves without changing address, so the Bits pointer taken from target on the next
  // step points into this bitmap's own FStore.
  FStore = std::move(target.FStore);
  FPixels = target.FPixels;
}

void ReadBitmapData(TBitmap& target, const TBitmapData& data) {
  // The product is computed in size_t so that large sides do not overflow int. A picture of 0 × 0
  // is accepted too and empties the target.
  const bool complete = data.Width > 0 && data.Height > 0 &&
                        data.Pixels.size() == static_cast<size_t>(data.Width) * data.Height;
  if (!complete && !(data.Width == 0 && data.Height == 0)) {
    throw EInvalidGraphic("Données de bitmap incorrectes");
  }
  // Format comes first, so that SetSize allocates in it directly.
  target.SetPixelFormat(data.Format);
  target.SetSize(data.Width, data.Height);
  TCanvas& c = target.Canvas();
  for (int y = 0; y < data.Height; ++y) {
    for (int x = 0; x < data.Width; ++x) c.SetPixel(x, y, data.Pixels[static_cast<size_t>(y) * data.Width + x]);
  }
}

}  // namespace platform
