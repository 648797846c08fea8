/*
 * Asks the user, through the current platform's file dialog, for an exchange file to write or to
 * read. Both entry points fill a FileDialogRequest with the caller's title and one filter built
 * from kExchangeFilePattern, then hand it to Choose. Choose returns nothing when there is no
 * platform or the dialog comes back with an empty path. Export marks the request as a save and
 * suggests a file name. Import also drops a chosen path that does not exist.
 */
#include "app/ui/ExchangeFileDialog.h"

#include "app/keys/ExchangeFiles.h"
#include "toolkit/platform/Platform.h"
#include "toolkit/platform/Utf.h"

#include <system_error>

namespace Quillon {

namespace {

std::optional<std::filesystem::path> Choose(VellumUI::HWND owner,
                                            const VellumUI::FileDialogRequest& request) {
    VellumUI::Platform* platform = VellumUI::Platform::Current();
    if (!platform) {
        return std::nullopt;
    }
    const std::wstring chosen = platform->ShowFileDialog(owner, request);
    if (chosen.empty()) {
        return std::nullopt;
    }
    // A path made straight from a wide string throws outside ASCII.
    return std::filesystem::path(VellumUI::WideToUtf8(chosen));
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
    // With the error_code overload, a failed check (a permission error, say) does not throw; such
    // a path counts as absent.
    if (!path || !std::filesystem::exists(*path, error)) {
        return std::nullopt;
    }
    return path;
}

} // namespace Quillon
