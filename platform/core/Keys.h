// Keys as the window's key events name them: virtual key codes, one per key whatever the
// keyboard layout, letters and digits by their capital character.
#pragma once

#include <functional>

#include "platform/core/Types.h"

namespace platform {

/// @name Key codes
/// The codes of the keys that TKeyEvent handlers see.
///@{
inline constexpr Word VK_BACK = 0x08;
inline constexpr Word VK_TAB = 0x09;
inline constexpr Word VK_RETURN = 0x0D;
inline constexpr Word VK_SHIFT = 0x10;
inline constexpr Word VK_CONTROL = 0x11;
inline constexpr Word VK_MENU = 0x12;  // Alt
inline constexpr Word VK_ESCAPE = 0x1B;
inline constexpr Word VK_SPACE = 0x20;
inline constexpr Word VK_PRIOR = 0x21;  // Page Up
inline constexpr Word VK_NEXT = 0x22;   // Page Down
inline constexpr Word VK_END = 0x23;
inline constexpr Word VK_HOME = 0x24;
inline constexpr Word VK_LEFT = 0x25;
inline constexpr Word VK_UP = 0x26;
inline constexpr Word VK_RIGHT = 0x27;
inline constexpr Word VK_DOWN = 0x28;
///@}

/// Key is the key's code; a handler that sets it to 0 keeps the key from the focused control.
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;

}  // namespace platform
