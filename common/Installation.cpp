/*
 * Keeps the process-wide device name and program folder in one function-local static guarded by a
 * mutex, and every accessor locks it for each read or write. The program folder is worked out on
 * its first read from the /proc/self/exe link and cached, so a SetProgramFolder before that read
 * wins over it. NormalizePath needs no state and takes no lock.
 */
#include "common/Installation.h"

#include "common/Utf.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace Common {

namespace {

struct State {
    std::mutex lock;
    std::wstring deviceName = L"Quillon";
    std::wstring programFolder;
};

State& GetState() {
    static State state;
    return state;
}

std::wstring ExecutableFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return L"./";
    }
    // The trailing "/" lets callers append a file name directly, for example "/opt/q/" + "skins".
    return Utf8ToWide(exe.parent_path().string()) + L"/";
}

} // namespace

void SetDeviceName(const std::wstring& name) {
    std::lock_guard guard(GetState().lock);
    GetState().deviceName = name;
}

std::wstring GetDeviceName() {
    std::lock_guard guard(GetState().lock);
    return GetState().deviceName;
}

std::wstring GetProgramFolder() {
    std::lock_guard guard(GetState().lock);
    if (GetState().programFolder.empty()) {
        GetState().programFolder = ExecutableFolder();
    }
    return GetState().programFolder;
}

void SetProgramFolder(const std::wstring& folder) {
    std::lock_guard guard(GetState().lock);
    // "/opt/q" becomes "/opt/q/", and an already-slashed folder is kept as given; an empty folder
    // stays empty, so the next GetProgramFolder reads the executable's folder again.
    GetState().programFolder = folder.empty() || folder.back() == L'/' ? folder : folder + L"/";
}

std::wstring NormalizePath(const std::wstring& path) {
    std::wstring out;
    out.reserve(path.size());
    for (wchar_t c : path) {
        if (c == L'\\') {
            c = L'/';
        }
        // This works as a single pass, so mixed runs also collapse: "a\\/b//c" becomes "a/b/c",
        // and a leading "//" becomes "/".
        if (c == L'/' && !out.empty() && out.back() == L'/') {
            continue;
        }
        out.push_back(c);
    }
    return out;
}

} // namespace Common
