// The key assignment page: profile buttons and list, the keyboard view and
// the key function picker.
#include "app/ui/layout/MainLayout.h"

namespace Quillon {
namespace {

constexpr auto I = Role::Interactive;
constexpr auto P = Role::Passive;
constexpr unsigned K = kKeyPage;

// Profile buttons: 30 x 30 from (110, 60), every 35 px.
constexpr Place ProfileButton(int index) {
    return Box(Near(110 + 35 * index), Near(60), 30, 30);
}

// clang-format off
constexpr ControlSpec kKeyPage_[] = {
    {59, L"CArea", P, K, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(80), Near(50), Near(320), Far(-1))},
    {65, L"CArea", P, K, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(340), Far(-270), Far(-1), Far(-1))},
    {60, L"CImageButton", I, K, L"imgbtn_add.png", 4, 0, 28, nullptr, kNoColour, nullptr,
     ProfileButton(0)},
    {61, L"CImageButton", I, K, L"imgbtn_del.png", 4, 0, 30, nullptr, kNoColour, nullptr,
     ProfileButton(1)},
    {62, L"CImageButton", I, K, L"imgbtn_edit.png", 4, 0, 29, nullptr, kNoColour, nullptr,
     ProfileButton(2)},
    {63, L"CImageButton", I, K, L"imgbtn_import.png", 4, 0, 26, nullptr, kNoColour, nullptr,
     ProfileButton(3)},
    {64, L"CImageButton", I, K, L"imgbtn_export.png", 4, 0, 27, nullptr, kNoColour, nullptr,
     ProfileButton(4)},
    // The item icon "icon//icon_circle.png" (2 frames) is set with the list.
    {66, L"DListBox", I, K, L"img_edit.png", 4, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(80), Near(100), Near(320), Far(-1))},
    // Mode 101; its rect comes from the keyboard's layout file.
    {67, L"KeyboardCtrl", I, K, nullptr, 0, 304, 0, nullptr, kNoColour, nullptr, kUnplaced},
    {69, L"KeyFuncControl", I, K, L"img_customkey.png", 4, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(340), Far(-270), Far(-1), Far(-1))},
};
// clang-format on

} // namespace

std::span<const ControlSpec> KeyPageLayout() {
    return kKeyPage_;
}

} // namespace Quillon
