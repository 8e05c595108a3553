// For a test program with no backend but the fake one, which each case sets: asking for the
// default backend is a fault of the test.
#include <cstdlib>

#include "platform/core/Backend.h"

platform::TBackend& platform::DefaultBackend() { std::abort(); }
