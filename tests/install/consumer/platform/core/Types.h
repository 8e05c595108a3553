// The consumer's own platform/ folder, which must not be taken for the slider's: the slider's
// installed headers include theirs as <newtrackbar/platform/core/...>.
#pragma once

#define CONSUMER_OWN_PLATFORM_TYPES 1

namespace consumer {
inline const char* PlatformName() { return "consumer"; }
}  // namespace consumer
