// The backend in use.
#include "platform/core/Backend.h"

namespace platform {
namespace {
TBackend* GChosen = nullptr;
}  // namespace

TBackend& Backend() { return GChosen != nullptr ? *GChosen : DefaultBackend(); }

void SetBackend(TBackend* backend) { GChosen = backend; }

}  // namespace platform
