// Control ids of the key assignment page: the profile buttons and list, the
// keyboard view and the key function picker.
//
// Threads: constants only.
#pragma once

namespace Quillon::KeyPageId {
enum : unsigned {
    kProfilePanel = 59,
    kProfileAdd = 60,
    kProfileDelete = 61,
    kProfileRename = 62,
    kProfileImport = 63,
    kProfileExport = 64,
    kFunctionPanel = 65,
    kProfileList = 66,
    kKeyView = 67,
    kKeyFunction = 69,
};

// Commands of the key view's menu (the item ids it reports).
namespace KeyMenuCommand {
enum : unsigned {
    kDefault = 606,
    kDisable = 607,
    kMacro = 608,
    kShortcut = 609,
};
} // namespace KeyMenuCommand

} // namespace Quillon::KeyPageId
