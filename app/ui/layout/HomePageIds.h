// Control ids of the home page: the heading, the device list and the
// notice line.
//
// Threads: constants only.
#pragma once

namespace Quillon::HomePageId {
enum : unsigned {
    kHeading = 55,
    kDeviceList = 56,
    kNotice = 57,
};
} // namespace Quillon::HomePageId
