// Accessibility on Qt: the interfaces that Qt's accessibility asks for are made from the facts
// each control gives of itself (platform/core/AccessibleFacts.h).
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include "platform/core/AccessibleFacts.h"

namespace platform {

/// Registers the interface factory for the controls' widgets with Qt; only the first call acts.
NEWTRACKBAR_EXPORT void InstallAccessibility();

}  // namespace platform
