// Finding the keyboard's input nodes: the evdev nodes whose HID parent device
// is the keyboard, named "<bus>:<vendor>:<product>.<instance>" in sysfs, the
// same parent its hidraw nodes have. Reads sysfs only, so tests point it at a
// folder tree of their own.
#pragma once

#include <string>
#include <vector>

namespace Quillon {

struct UsbIds {
    int vid = 0;
    int pid = 0;
};

// The /dev/input/eventN paths (below `dev_root`) of the input devices under
// `sysfs_root`/class/input whose device path passes through a HID device of
// one of `ids`. Sorted by node name.
std::vector<std::string> FindKeyboardEventNodes(const std::vector<UsbIds>& ids,
                                                const std::string& sysfs_root = "/sys",
                                                const std::string& dev_root = "/dev");

// True when `name` is a HID device name "BBBB:VVVV:PPPP.NNNN" of vid:pid.
bool IsHidDeviceName(const std::string& name, const UsbIds& ids);

} // namespace Quillon
