// Kinds of key assignment: the macro_type values of a t_key_macro_data row.
// The key editors store them; the software key filter carries some of them
// out.
//
// Threads: constants only.
#pragma once

namespace Quillon {

inline constexpr int kAssignDefault = 0; // never stored: saving it deletes the row
inline constexpr int kAssignDisabled = 1;
inline constexpr int kAssignKey = 2; // another key or a media function (picker value < 500)
inline constexpr int kAssignMacro = 3;
inline constexpr int kAssignMouse = 5;
inline constexpr int kAssignListFunction = 6; // one of a seven-entry list
inline constexpr int kAssignShortcut = 7;
inline constexpr int kAssignProgram = 8;
inline constexpr int kAssignWebsite = 9;
inline constexpr int kAssignText = 10;
inline constexpr int kAssignProfileSwitch = 11;
inline constexpr int kAssignFunction = 12; // picker value of 500 or more

} // namespace Quillon
