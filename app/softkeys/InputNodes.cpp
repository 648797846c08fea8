/*
 * Walks sysfs class/input for the event nodes, resolves each one to its real place in the device
 * tree, and keeps those whose resolved path contains a HID device directory named for one of the
 * given vendor and product pairs. The result is a list of paths below dev_root/input, sorted.
 * IsHidDeviceName does the name test: it checks the fixed 19-character layout, then compares the
 * vendor and product fields exactly against the ids printed as four upper-case hex digits.
 */
#include "app/softkeys/InputNodes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Quillon {

namespace {

namespace fs = std::filesystem;

// "0003:37F1:4A01.0005": bus, vendor, product in upper-case hex, instance.
constexpr std::size_t kHidNameLength = 19;
constexpr std::size_t kVendorAt = 5;
constexpr std::size_t kProductAt = 10;
constexpr std::size_t kInstanceDotAt = 14;

bool IsHexDigits(const std::string& text, std::size_t from, std::size_t count) {
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string Hex4(int value) {
    char text[8];
    // The id is masked to 16 bits and printed in upper case, so 0x37f1 gives "37F1". Because the
    // compare is exact, a name with lower-case letters in those fields never matches.
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value) & 0xFFFFu);
    return text;
}

} // namespace

bool IsHidDeviceName(const std::string& name, const UsbIds& ids) {
    // Only the bus and instance fields are checked as hex here; the vendor and product fields are
    // settled by the exact compares below. Example: "0003:37F1:4A01.0005" with vid 0x37F1 and pid
    // 0x4A01 passes.
    if (name.size() != kHidNameLength || name[4] != ':' || name[9] != ':' ||
        name[kInstanceDotAt] != '.' || !IsHexDigits(name, 0, 4) ||
        !IsHexDigits(name, kInstanceDotAt + 1, 4)) {
        return false;
    }
    return name.compare(kVendorAt, 4, Hex4(ids.vid)) == 0 &&
           name.compare(kProductAt, 4, Hex4(ids.pid)) == 0;
}

std::vector<std::string> FindKeyboardEventNodes(const std::vector<UsbIds>& ids,
                                                const std::string& sysfs_root,
                                                const std::string& dev_root) {
    std::vector<std::string> nodes;
    std::error_code error;
    const fs::path classDir = fs::path(sysfs_root) / "class" / "input";
    // The error_code overload is used, so a missing class directory gives an empty loop and an
    // empty result instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(classDir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("event", 0) != 0) {
            continue;
        }
        // The class entry links to the device's place in the device tree;
        // its ancestors include the HID device it belongs to.
        const fs::path real = fs::canonical(entry.path(), error);
        // An entry whose real path cannot be resolved is skipped, and the rest are still examined.
        if (error) {
            error.clear();
            continue;
        }
        // Every component of the resolved path is tested, so a matching HID directory at any
        // ancestor level counts.
        const bool ours = std::any_of(real.begin(), real.end(), [&](const fs::path& part) {
            return std::any_of(ids.begin(), ids.end(), [&](const UsbIds& id) {
                return IsHidDeviceName(part.string(), id);
            });
        });
        if (ours) {
            nodes.push_back((fs::path(dev_root) / "input" / name).string());
        }
    }
    // The sort is lexical, so "event10" comes before "event2".
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

} // namespace Quillon
