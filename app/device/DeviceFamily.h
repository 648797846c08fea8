// The protocol family a device type (config.xml) selects: types up to 200
// speak family A (65-byte output reports, report id 0), 201..299 family B
// (8-byte feature reports with report id 7, and 64-byte payloads when
// wireless). Types from 300 on have no family and no pages.
#pragma once

namespace Quillon {

inline constexpr int kFamilyALastType = 200;
inline constexpr int kFamilyBFirstType = kFamilyALastType + 1;
inline constexpr int kFamilyBLastType = 299;

constexpr bool IsFamilyAType(int device_type) {
    return device_type <= kFamilyALastType;
}

constexpr bool IsFamilyBType(int device_type) {
    return device_type >= kFamilyBFirstType && device_type <= kFamilyBLastType;
}

// The per-key colour frames of family A (custom colour sets, live music and
// screen colours) are sent only for types strictly below the boundary: type
// 200 itself is left out of them.
constexpr bool HasKeyColourFrames(int device_type) {
    return device_type < kFamilyALastType;
}

} // namespace Quillon
