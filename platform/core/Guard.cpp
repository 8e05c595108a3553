// Routes exceptions caught at Qt's entry points to the installed sink.
#include "platform/core/Guard.h"

#include <cstdio>

namespace platform {
namespace {
TExceptionSink& Sink() {
  static TExceptionSink sink;
  return sink;
}
}  // namespace

void SetExceptionSink(TExceptionSink sink) { Sink() = std::move(sink); }

void Guarded(TReport when, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    if (Sink()) {
      Sink()(e, when);
    } else {
      std::fprintf(stderr, "%s\n", e.what());
    }
  }
}

}  // namespace platform
