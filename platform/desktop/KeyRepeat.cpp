// Detectable auto-repeat, asked of the X server through XKB on Qt's own connection.
#include "platform/desktop/KeyRepeat.h"

#include <QGuiApplication>

#if defined(ZOOMING_XCB_XKB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
// The header names a member "explicit", a keyword in C++: renamed while it is read.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#include <cstdlib>
#endif

namespace platform {

bool SetKeyRepeatsAsPresses(bool on) {
#if defined(ZOOMING_XCB_XKB) && QT_CONFIG(xcb)
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return false;
  xcb_connection_t* connection = x11->connection();
  // Qt has asked for XKB on its connection, which the server needs before any XKB request.
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
  if (xkb == nullptr || !xkb->present) return false;
  const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  const xcb_xkb_per_client_flags_cookie_t cookie =
      xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, on ? flag : 0, 0, 0, 0);
  xcb_generic_error_t* error = nullptr;
  xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(connection, cookie, &error);
  const bool asked = reply != nullptr && ((reply->value & flag) != 0) == on;
  std::free(reply);
  std::free(error);
  return asked;
#else
  (void)on;
  return false;
#endif
}

}  // namespace platform
