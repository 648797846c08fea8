// A headless window with the standard controls registered, plus helpers to
// create a control by class name, drive the mouse and compare the window's
// picture with frames of the skin pictures.
#pragma once

#include "toolkit/controls/StandardControls.h"
#include "toolkit/core/tests/TestControls.h"
#include "tools/testing/TestEnvironment.h"

#include <cairo.h>
#include <cstring>

namespace VellumUI::Testing {

class ControlsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        RegisterStandardControls();
    }
    template <typename T>
    T* Make(const wchar_t* className, unsigned id, const Rect& r, const wchar_t* text = L"",
            int visible = 1, int enabled = 1) {
        MControl* c = dialog->CreateControl(className, id, r, text, visible, enabled);
        EXPECT_NE(c, nullptr) << "class " << className;
        T* typed = dynamic_cast<T*>(c);
        EXPECT_NE(typed, nullptr);
        return typed;
    }
    void Move(int x, int y) {
        headless->MouseMove(hwnd, x, y);
        Pump();
    }
    void Down(int x, int y) {
        headless->LButtonDown(hwnd, x, y);
        Pump();
    }
    void Up(int x, int y) {
        headless->LButtonUp(hwnd, x, y);
        Pump();
    }
    void Key(UINT vk) {
        headless->KeyDown(hwnd, vk);
        headless->KeyUp(hwnd, vk);
        Pump();
    }
    std::vector<unsigned> Codes() const {
        std::vector<unsigned> out;
        for (const auto& n : dialog->notifications) {
            out.push_back(n.code);
        }
        return out;
    }

    // The skin picture `file` of the theme.
    static ImagePtr Skin(const std::wstring& file) {
        return MRender::LoadImageFromFile(Manager::GetSkinPath(file));
    }
    static std::uint32_t ImagePixel(cairo_surface_t* image, int x, int y) {
        cairo_surface_flush(image);
        std::uint32_t v;
        std::memcpy(&v,
                    cairo_image_surface_get_data(image) +
                        y * cairo_image_surface_get_stride(image) + x * 4,
                    4);
        return v;
    }
    // Every opaque pixel of the frame (srcX, 0, w, h) of `image` shows at
    // `at` in the window, within a step of rounding.
    ::testing::AssertionResult ShowsFrame(cairo_surface_t* image, int srcX, int w, int h,
                                          Point at) const {
        int compared = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t want = ImagePixel(image, srcX + x, y);
                if ((want >> 24) != 0xFF) {
                    continue;
                }
                ++compared;
                const std::uint32_t got = headless->PixelAt(hwnd, at.x + x, at.y + y);
                for (int shift = 0; shift < 24; shift += 8) {
                    if (std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) > 2) {
                        return ::testing::AssertionFailure()
                               << std::hex << "at " << std::dec << x << "," << y << std::hex
                               << " want 0x" << want << " got 0x" << got;
                    }
                }
            }
        }
        if (compared == 0) {
            return ::testing::AssertionFailure() << "no opaque pixel to compare";
        }
        return ::testing::AssertionSuccess();
    }
};

} // namespace VellumUI::Testing
