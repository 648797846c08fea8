// The loaders' host that feeds the key assignment view of a layout into one
// keyboard view, as the main window does; shared by the tests and the
// benchmarks. The program folder is the runtime folder with the shipped data.
#pragma once

#include "toolkit/core/Manager.h"
#include "toolkit/device/KeyboardCtrl.h"

#include "app/device/KeyboardDef.h"
#include "app/device/KeyboardDefHost.h"

#include <filesystem>
#include <string>

namespace VellumUI::Testing {

// The program folder of the tests: the runtime folder with the shipped data.
inline std::filesystem::path ProgramFolder() {
    return std::filesystem::path(Manager::GetProgramFolder());
}

// The loaders' host with nothing behind it but the program folder.
class NullDefHost : public Quillon::KeyboardDefHost {
public:
    std::filesystem::path GetProgramFolder() const override { return ProgramFolder(); }
    void AddDevice(const std::wstring&, int, int, int, bool) override {}
    void AddHidRule(int, int, const std::wstring&, int, int, const std::wstring&) override {}
    void ClearItem(KeyboardView) override {}
    void SetRect(KeyboardView, const Quillon::KeyRect&) override {}
    void SetKeyboardImage(KeyboardView, const std::wstring&) override {}
    void SetWidthAndHeight(KeyboardView, int, int) override {}
    void AddKeyItem(KeyboardView, const std::wstring&, const std::wstring&, int,
                    const Quillon::KeyRect&, const std::wstring&) override {}
    void SetTabVisible(int, bool) override {}
    void SetFirmwareUpdateVisible(bool) override {}
    void SetBrightnessMax(int) override {}
    void SetSpeedMax(int) override {}
    void SetVersionText(const std::wstring&) override {}
    void SetCopyrightText(const std::wstring&) override {}
    void CloseDatabase() override {}
    void OpenDatabase(const std::wstring&) override {}
    int GetCurrentProfile() const override { return 1; }
    void RegisterDeviceNotifications() override {}
};

// Feeds the key assignment view of the layout into one keyboard view.
class ViewDefHost final : public NullDefHost {
public:
    explicit ViewDefHost(KeyboardCtrl& view) : m_view(view) {}
    void ClearItem(KeyboardView view) override {
        if (view == KeyboardView::Keys) {
            m_view.ClearItem();
        }
    }
    void SetKeyboardImage(KeyboardView view, const std::wstring& image) override {
        if (view == KeyboardView::Keys) {
            m_view.SetKeyboardImage(image);
        }
    }
    void SetWidthAndHeight(KeyboardView view, int width, int height) override {
        if (view == KeyboardView::Keys) {
            m_view.SetWidthAndHeight(width, height);
        }
    }
    void AddKeyItem(KeyboardView view, const std::wstring& name, const std::wstring& desc, int code,
                    const Quillon::KeyRect& r, const std::wstring& icon) override {
        if (view == KeyboardView::Keys) {
            m_view.AddKeyItem(name, desc, static_cast<std::uint32_t>(code),
                              {r.left, r.top, r.right, r.bottom}, icon);
        }
    }

private:
    KeyboardCtrl& m_view;
};

} // namespace VellumUI::Testing
