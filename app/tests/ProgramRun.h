// What the flows that start the built program share: how long a start, a
// window or an end may take under the sanitizers.
#pragma once

#include <chrono>

namespace QuillonTesting {

inline constexpr int kStartSeconds = 30;
inline constexpr std::chrono::seconds kStartTime{kStartSeconds};

} // namespace QuillonTesting
