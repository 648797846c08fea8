/*
 * Holds the toolkit's process-wide values in one function-local State behind a single mutex, which
 * every accessor takes. Device name, program folder and path normalising are delegated to Common.
 * GetSkinPath and GetFontPath refuse names with a ".." step, GetPlatform aborts when no back end
 * is installed, and MessageLoop dispatches until the quit message.
 */
#include "toolkit/core/Manager.h"

#include "common/Installation.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

namespace VellumUI {

namespace {

struct State {
    std::mutex lock;
    std::wstring fontName = L"Arial";
    int fontWidth = 14;
    void* instance = nullptr;
    // Because this is a set, adding a window already present or deleting an absent one changes
    // nothing.
    std::set<MWindow*> windows;
};

State& GetState() {
    // Constructed on the first call; C++ guarantees this first construction happens only once,
    // even with several threads.
    static State state;
    return state;
}

} // namespace

void Manager::SetDeviceName(const std::wstring& name) {
    Common::SetDeviceName(name);
}

std::wstring Manager::GetDeviceName() {
    return Common::GetDeviceName();
}

void Manager::SetInstance(void* instance) {
    std::lock_guard guard(GetState().lock);
    GetState().instance = instance;
}

void* Manager::GetInstance() {
    std::lock_guard guard(GetState().lock);
    return GetState().instance;
}

void Manager::SetFontName(const std::wstring& face) {
    std::lock_guard guard(GetState().lock);
    GetState().fontName = face;
}

std::wstring Manager::GetFontName() {
    std::lock_guard guard(GetState().lock);
    return GetState().fontName;
}

void Manager::SetFont(const std::wstring& face, int width) {
    std::lock_guard guard(GetState().lock);
    GetState().fontName = face;
    GetState().fontWidth = width;
}

int Manager::GetFontWidth() {
    std::lock_guard guard(GetState().lock);
    return GetState().fontWidth;
}

std::wstring Manager::GetProgramFolder() {
    return Common::GetProgramFolder();
}

void Manager::SetProgramFolder(const std::wstring& folder) {
    Common::SetProgramFolder(folder);
}

std::wstring Manager::NormalizePath(const std::wstring& path) {
    return Common::NormalizePath(path);
}

namespace {

// Skin and font names come from layout files and the program; a name that
// steps up with ".." could reach any file, so it names nothing.
bool StepsOutOfItsFolder(const std::wstring& name) {
    const std::wstring path = Manager::NormalizePath(name);
    size_t start = 0;
    // Walks each "/"-separated step of the normalised name, including the last one after the final
    // slash; find's npos is capped at the size. Only a step that is exactly ".." counts: "a/../b"
    // is refused, while "a..b" and "..x" are not.
    while (start <= path.size()) {
        const size_t end = std::min(path.find(L'/', start), path.size());
        if (path.compare(start, end - start, L"..") == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

std::wstring Manager::GetSkinPath(const std::wstring& name) {
    if (StepsOutOfItsFolder(name)) {
        return {};
    }
    return NormalizePath(GetProgramFolder() + L"skins/" + GetTheme() + name);
}

std::wstring Manager::GetFontPath(const std::wstring& file) {
    if (StepsOutOfItsFolder(file)) {
        return {};
    }
    return NormalizePath(GetProgramFolder() + L"font/" + file);
}

Platform* Manager::GetPlatform() {
    Platform* current = Platform::Current();
    if (current == nullptr) {
        // Every program and test installs its back end before its first
        // window; going on with some other one would only hide that.
        std::fputs("vellumui: no platform installed (Platform::Install) before the toolkit "
                   "was used\n",
                   stderr);
        std::abort();
    }
    return current;
}

bool Manager::PreTranslateMessage(const Msg&) {
    Platform* platform = GetPlatform();
    // Reads the keys' current state when each message is taken, not the message's own contents.
    return platform->GetKeyState(VK_MENU) && platform->GetKeyState(VK_F4);
}

int Manager::MessageLoop() {
    Platform* platform = GetPlatform();
    Msg msg;
    while (platform->GetMessage(msg)) {
        if (!PreTranslateMessage(msg)) {
            platform->DispatchMessage(msg);
        }
    }
    // The quit message's wParam is the exit code.
    return static_cast<int>(msg.wParam);
}

void Manager::AddWnd(MWindow* window) {
    std::lock_guard guard(GetState().lock);
    GetState().windows.insert(window);
}

void Manager::DeleteWnd(MWindow* window) {
    std::lock_guard guard(GetState().lock);
    GetState().windows.erase(window);
}

} // namespace VellumUI
