// The rounding rule shared by every computation of places and values.
#include "platform/core/Types.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace platform {

long long Round(long double value) {
  // nearbyint follows the current rounding mode, which is round-to-nearest-even unless a caller
  // changed it; lrint-style conversion of out-of-range values is undefined, so clamp first.
  constexpr long double lo = static_cast<long double>(std::numeric_limits<long long>::min());
  constexpr long double hi = static_cast<long double>(std::numeric_limits<long long>::max());
  if (std::isnan(value)) return 0;
  if (value <= lo) return std::numeric_limits<long long>::min();
  if (value >= hi) return std::numeric_limits<long long>::max();
  return static_cast<long long>(std::nearbyint(value));
}

}  // namespace platform
