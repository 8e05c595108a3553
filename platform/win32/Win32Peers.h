// The USER32 peers of the Windows backend: a control's child window, a form's top-level window
// and a push button, and what the event loop asks of them.
#pragma once

// windows.h leaves std::min and std::max alone.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h's colour macros and its DrawText macro would rename the layer's own GetRValue,
// GetGValue, GetBValue and TPaintPeer::DrawText; Windows' function is called as DrawTextW.
#undef GetRValue
#undef GetGValue
#undef GetBValue
#undef DrawText

#include <functional>

#include "platform/core/Backend.h"

namespace platform {

class TControl;
class TForm;

/// A hidden child window with no parent for a generic control.
TControlPeer* NewWin32Control(TControl& control);
/// A top-level window for a form, which is also its TWindowPeer.
TControlPeer* NewWin32Window(TForm& form);
/// A push button, which is also its TButtonPeer; press runs when the user presses it.
TControlPeer* NewWin32Button(TControl& button, std::function<void()> press);
/// The window behind a peer made by the functions above; nullptr for none.
HWND Win32WindowOf(TControlPeer* peer);
/// The event loop gives every message taken from the queue here before dispatching it: the
/// form's keys, before the control with the focus sees them, and the dialog keys (Tab, access
/// keys, Enter on the default button). True when the message was handled and is not dispatched.
bool PreTranslateWin32Message(MSG& message);

}  // namespace platform
