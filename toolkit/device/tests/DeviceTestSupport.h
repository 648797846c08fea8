// Shared pieces of the device control tests: a headless fixture with a
// window large enough for the keyboard picture, and the shipped Q400 layout
// loaded through the program's keyboard definition into a keyboard view, as
// the main window does.
#pragma once

#include "toolkit/core/tests/TestControls.h"
#include "toolkit/device/DeviceControls.h"
#include "toolkit/device/KeyboardCtrl.h"

#include "toolkit/device/tests/ViewLoad.h"

namespace VellumUI::Testing {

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
            LoadIntoView(def, *view);
        }
        return view;
    }
    std::uint32_t Pixel(Point p) const { return headless->PixelAt(hwnd, p.x, p.y); }

    HeadlessPlatform* headless = nullptr;
    std::unique_ptr<TestDialog> dialog;
    HWND hwnd = kNoWindow;
};

} // namespace VellumUI::Testing
