// Shared pieces of the device control tests: a headless fixture with a
// window large enough for the keyboard picture, and the shipped Q400 layout
// loaded through the program's keyboard definition into a keyboard view, as
// the main window does.
#pragma once

#include "toolkit/core/tests/TestControls.h"
#include "toolkit/device/DeviceControls.h"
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

// Feeds the key assignment view of the layout into one keyboard view.
class ViewDefHost final : public Quillon::KeyboardDefHost {
public:
    explicit ViewDefHost(KeyboardCtrl& view) : m_view(view) {}
    std::filesystem::path GetProgramFolder() const override { return ProgramFolder(); }
    void AddDevice(const std::wstring&, int, int, int, bool) override {}
    void AddHidRule(int, int, const std::wstring&, int, int, const std::wstring&) override {}
    void ClearItem(KeyboardView view) override {
        if (view == KeyboardView::Keys) {
            m_view.ClearItem();
        }
    }
    void SetRect(KeyboardView, const Quillon::KeyRect&) override {}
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

private:
    KeyboardCtrl& m_view;
};

// A shown 1000 × 420 dialog on the headless platform with the device
// controls registered.
class DeviceTest : public ::testing::Test {
protected:
    static constexpr Rect kViewRect{20, 40, 940, 360};

    void SetUp() override {
        auto platform = std::make_unique<HeadlessPlatform>();
        headless = platform.get();
        Platform::Install(std::move(platform));
        RegisterTestControls();
        RegisterDeviceControls();
        dialog = std::make_unique<TestDialog>();
        hwnd = dialog->Create(kNoWindow, L"Test", 0, 0, {50, 50, 1050, 470});
        ASSERT_NE(hwnd, kNoWindow);
        dialog->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        dialog.reset();
        Platform::Install(nullptr);
    }
    void Pump() {
        headless->Pump([this](const Msg& m) { return dialog && dialog->PreTranslateMessage(m); });
    }
    void Run(int ms) {
        headless->RunFor(ms,
                         [this](const Msg& m) { return dialog && dialog->PreTranslateMessage(m); });
    }
    void Frame() { Run(20); }
    template <typename T> T* Create(const wchar_t* className, unsigned id, const Rect& r) {
        return dynamic_cast<T*>(dialog->CreateControl(className, id, r, L"", 1, 1));
    }
    // A keyboard view filled from the shipped Q400 layout.
    KeyboardCtrl* LoadQ400View(unsigned id, Quillon::KeyboardDef& def) {
        auto* view = Create<KeyboardCtrl>(KeyboardCtrl::kClassName, id, kViewRect);
        if (view) {
            ViewDefHost host(*view);
            def.LoadDeviceConfig(host);
        }
        return view;
    }
    std::uint32_t Pixel(Point p) const { return headless->PixelAt(hwnd, p.x, p.y); }

    HeadlessPlatform* headless = nullptr;
    std::unique_ptr<TestDialog> dialog;
    HWND hwnd = kNoWindow;
};

} // namespace VellumUI::Testing
