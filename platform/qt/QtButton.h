// A push button's peer on Qt: a QPushButton, with its accessible interface.
#pragma once

#include <functional>

#include "platform/core/Backend.h"

namespace platform {

TControlPeer* NewQtButton(TControl& button, std::function<void()> press);

}  // namespace platform
