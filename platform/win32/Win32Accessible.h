// What assistive technologies see of the generic controls on Windows: an IAccessible for each
// control's window, made from the control's facts, and the events that tell them of changes.
#pragma once

#include "platform/core/Controls.h"
#include "platform/win32/Win32Peers.h"

namespace platform {

/// Answers WM_GETOBJECT for the window of a generic control or a form: its client object is an
/// IAccessible of the control's facts. answered is false when the system's answer fits (another
/// object, or no control).
LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, bool& answered);
/// The same for a push button's window: a push button named by its caption (or the control's
/// accessible name), which its default action presses.
LRESULT AnswerButtonGetObject(HWND window, WPARAM wParam, LPARAM lParam, bool& answered);
/// Tells assistive technologies of a change in the facts of window's control.
void NotifyAccessibleChange(HWND window, TAccessibleChange change);
/// The window of control came on show: a notification is spoken then.
void NotifyAccessibleShown(HWND window, const TControl& control);

}  // namespace platform
