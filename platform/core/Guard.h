// The one way Qt calls into our code: exceptions are caught and handed to the application.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <exception>
#include <functional>

namespace platform {

/// When a guarded error is shown: at once, or once the paint under way has returned.
enum class TReport { Now, AfterPaint };

/// Installed by the application object; without one, errors go to standard error.
using TExceptionSink = std::function<void(const std::exception&, TReport)>;
/// Sets where guarded errors go; nullptr sends them to standard error again.
NEWTRACKBAR_EXPORT void SetExceptionSink(TExceptionSink sink);

/// Runs body; an exception that leaves it is reported instead of crossing into Qt. Reports made
/// while painting are shown only after the paint returns.
NEWTRACKBAR_EXPORT void Guarded(TReport when, const std::function<void()>& body);
/// Runs body, reporting an error at once.
inline void Guarded(const std::function<void()>& body) { Guarded(TReport::Now, body); }

}  // namespace platform
