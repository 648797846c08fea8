// Shared pieces of the device control tests: a headless fixture with a
// window large enough for the keyboard picture, and the shipped Q400 layout
// loaded through the program's keyboard definition into a keyboard view, as
// the main window does.
#pragma once

#include "toolkit/core/tests/TestControls.h"
#include "toolkit/device/DeviceControls.h"
#include "toolkit/device/KeyboardCtrl.h"

#include "toolkit/device/tests/ViewLoad.h"

#include <cstdint>
#include <cstdlib>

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
    // The window's whole picture as painted last.
    std::vector<std::uint32_t> WholePicture() const {
        cairo_surface_t* picture = dialog->GetManager().GetPicture();
        cairo_surface_flush(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        const int height = cairo_image_surface_get_height(picture);
        const auto* data =
            reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(picture));
        return {data, data + static_cast<size_t>(stride / 4) * height};
    }
    // Repaints the parts one by one, a few times each, and then compares
    // the picture with the whole window repainted at once: a control that
    // draws outside the clip it is given, skips what lies in it, or blends
    // over what it drew before shows a difference.
    ::testing::AssertionResult PartsRepaintAsTheWhole(std::initializer_list<Rect> parts) {
        for (const Rect& part : parts) {
            for (int i = 0; i < 3; ++i) {
                dialog->GetManager().InvalidateRect(part, false);
                Frame();
            }
        }
        const std::vector<std::uint32_t> inParts = WholePicture();
        dialog->GetManager().Invalidate();
        Frame();
        const std::vector<std::uint32_t> whole = WholePicture();
        if (inParts.size() != whole.size()) {
            return ::testing::AssertionFailure() << "picture size changed";
        }
        size_t differing = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            differing += inParts[i] != whole[i];
        }
        if (differing != 0) {
            return ::testing::AssertionFailure() << differing << " pixels differ";
        }
        return ::testing::AssertionSuccess();
    }

    HeadlessPlatform* headless = nullptr;
    std::unique_ptr<TestDialog> dialog;
    HWND hwnd = kNoWindow;
};

// Whether two colours differ by at most `tolerance` in each of their three
// colour bytes.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace VellumUI::Testing
