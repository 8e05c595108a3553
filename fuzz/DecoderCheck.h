// What the decoder must do with any bytes, checked the same way by the fuzz target and by the
// replay of its corpora: read the header or refuse it with the decoder's own error (EJPEG),
// then decode to the view and to a crop chosen by the input's length, each to exactly the
// size asked for with opaque pixels, or refuse it the same way. No Qt here.
#pragma once

#include <span>
#include <string>

namespace fuzzcheck {

// The fault found, in a few words with the numbers involved; empty when there is none. Any
// exception but EJPEG is left to the caller: it is a fault too.
std::string CheckThroughTheDecoder(std::span<const unsigned char> bytes);

}  // namespace fuzzcheck
