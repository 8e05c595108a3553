// Basic types of the component layer: integers, colours, mouse buttons and the rounding rule.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

/// An unsigned 8-bit number.
using Byte = std::uint8_t;
/// An unsigned 16-bit number: positions and ranges.
using Word = std::uint16_t;
/// A signed 32-bit number.
using Integer = std::int32_t;

/// A colour: 0x00BBGGRR for a plain colour, 0x80000000 | index for a system colour that is
/// resolved through the application's palette when it is used.
using TColor = std::uint32_t;

/// @name Plain colours
///@{
inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clMaroon = 0x00000080;
inline constexpr TColor clGreen = 0x00008000;
inline constexpr TColor clOlive = 0x00008080;
inline constexpr TColor clNavy = 0x00800000;
inline constexpr TColor clPurple = 0x00800080;
inline constexpr TColor clTeal = 0x00808000;
inline constexpr TColor clGray = 0x00808080;
inline constexpr TColor clSilver = 0x00C0C0C0;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clLime = 0x0000FF00;
inline constexpr TColor clYellow = 0x0000FFFF;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clFuchsia = 0x00FF00FF;
inline constexpr TColor clAqua = 0x00FFFF00;
inline constexpr TColor clWhite = 0x00FFFFFF;
///@}

/// @name System colours
/// The mark of a system colour, and the system colours the controls use: the window's
/// background and text, and a button's face, shadow and highlight.
///@{
inline constexpr TColor clSystemColor = 0x80000000;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
///@}

/// What a pixel read outside a bitmap gives; it matches no real colour.
inline constexpr TColor clInvalidColor = 0xFFFFFFFF;

/// The plain colour of red r, green g and blue b, each 0 to 255 (higher bits are dropped).
constexpr TColor RGBColor(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
/// The red, green and blue parts of a plain colour, each 0 to 255.
///@{
constexpr int GetRValue(TColor c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }
///@}
/// True when c is a system colour, resolved through the palette when it is used.
constexpr bool IsSystemColor(TColor c) { return (c & 0xFF000000) == clSystemColor; }

/// A mouse button.
enum TMouseButton { mbLeft, mbRight, mbMiddle };

/// Shift state of a mouse or key event, as a set of flags.
enum TShiftFlag : unsigned {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,
};
/// A set of TShiftFlag values.
using TShiftState = unsigned;

/// The pixel format of a bitmap: pfDevice and pf32bit are the display's 32-bit format, pf15bit
/// keeps 5 bits a channel.
enum TPixelFormat { pfDevice, pf15bit, pf32bit };

/// How a panel's bevel is cut: none, lowered, raised, or a flat space of the bevel's width.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

/// The root of the layer's classes: not copyable, destroyed through a virtual destructor.
class NEWTRACKBAR_EXPORT TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

/// An event that tells only who sent it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

/// Rounds to the nearest integer, ties to even, computing in extended precision.
NEWTRACKBAR_EXPORT long long Round(long double value);

/// A point in pixels.
struct TPoint {
  /// Horizontal coordinate, from the left.
  int X = 0;
  /// Vertical coordinate, from the top.
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

/// A rectangle in pixels, from (Left, Top) to (Right, Bottom), the right and bottom edges
/// excluded.
struct TRect {
  /// Left edge, included.
  int Left = 0;
  /// Top edge, included.
  int Top = 0;
  /// Right edge, excluded.
  int Right = 0;
  /// Bottom edge, excluded.
  int Bottom = 0;
  /// Right - Left.
  int Width() const { return Right - Left; }
  /// Bottom - Top.
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace platform
