#pragma once
// Lets something happen at most once per period of a millisecond clock: a
// frame for the terminal during long work, a look at the terminal's input
// while the program asks for keys without waiting.
#include <cstdint>

namespace kobiran {

/// Remembers when something happened last and says when it may happen again.
class Pacer {
  public:
    /// A pacer that lets one happening through per `period_ms`.
    explicit constexpr Pacer(std::int64_t period_ms) : period_ms_(period_ms) {}

    /// True when a period has passed since the last happening (and before
    /// the first one, and when the clock went back).
    constexpr bool due(std::int64_t now_ms) const {
        return !happened_ || now_ms - last_ms_ >= period_ms_ || now_ms < last_ms_;
    }
    /// The thing happened at now_ms.
    constexpr void happened(std::int64_t now_ms) {
        last_ms_ = now_ms;
        happened_ = true;
    }

  private:
    std::int64_t period_ms_;
    std::int64_t last_ms_ = 0;
    bool happened_ = false;
};

}  // namespace kobiran
