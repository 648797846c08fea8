// The file chooser for the profile and macro exchange files: one filter,
// "*.xml", the path used exactly as the chooser returns it. The chosen path
// is a UTF-8 file system path, so names outside ASCII work.
//
// UI thread only.
#pragma once

#include "toolkit/platform/Types.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Quillon {

// A file to write: the chooser asks before replacing an existing file.
// Nothing when the user cancels or no platform is installed.
std::optional<std::filesystem::path> ChooseExportFile(VellumUI::HWND owner,
                                                      const std::wstring& title,
                                                      const wchar_t* filterLabel,
                                                      const std::wstring& suggestedName);
// A file to read. Nothing when the user cancels or the file does not exist.
std::optional<std::filesystem::path>
ChooseImportFile(VellumUI::HWND owner, const std::wstring& title, const wchar_t* filterLabel);

} // namespace Quillon
