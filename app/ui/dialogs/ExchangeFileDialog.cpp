#include "app/ui/dialogs/ExchangeFileDialog.h"

#include "app/base/AppPaths.h"
#include "app/keys/ExchangeFiles.h"
#include "common/Utf.h"
#include "toolkit/platform/Platform.h"

#include <system_error>

namespace Quillon {

namespace {

// The folder of the exchange file chosen last in this run; empty before.
std::filesystem::path& LastFolder() {
    static std::filesystem::path folder;
    return folder;
}

// The chooser opens in the folder used last while it is there, else in the
// user's home (not in whatever folder the program was started from).
std::optional<std::filesystem::path> Choose(VellumUI::HWND owner,
                                            VellumUI::FileDialogRequest request) {
    VellumUI::Platform* platform = VellumUI::Platform::Current();
    if (!platform) {
        return std::nullopt;
    }
    std::error_code error;
    request.folder = std::filesystem::is_directory(LastFolder(), error)
                         ? Common::Utf8ToWide(LastFolder().string())
                         : GetHomeFolder();
    const std::wstring chosen = platform->ShowFileDialog(owner, request);
    if (chosen.empty()) {
        return std::nullopt;
    }
    // A path made straight from a wide string throws outside ASCII.
    std::filesystem::path path(Common::WideToUtf8(chosen));
    LastFolder() = path.parent_path();
    return path;
}

} // namespace

std::optional<std::filesystem::path> ChooseExportFile(VellumUI::HWND owner,
                                                      const std::wstring& title,
                                                      const wchar_t* filterLabel,
                                                      const std::wstring& suggestedName) {
    VellumUI::FileDialogRequest request;
    request.save = true;
    request.title = title;
    request.filters = {{filterLabel, kExchangeFilePattern}};
    request.fileName = suggestedName;
    return Choose(owner, request);
}

std::optional<std::filesystem::path>
ChooseImportFile(VellumUI::HWND owner, const std::wstring& title, const wchar_t* filterLabel) {
    VellumUI::FileDialogRequest request;
    request.title = title;
    request.filters = {{filterLabel, kExchangeFilePattern}};
    std::optional<std::filesystem::path> path = Choose(owner, request);
    std::error_code error;
    if (!path || !std::filesystem::exists(*path, error)) {
        return std::nullopt;
    }
    return path;
}

} // namespace Quillon
