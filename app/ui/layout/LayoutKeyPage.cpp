// The key assignment page: profile buttons and list, the keyboard view and
// the key function picker.
#include "app/ui/layout/KeyPageIds.h"
#include "app/ui/layout/MainLayout.h"

namespace Quillon {
namespace {

namespace Id = KeyPageId;

constexpr auto I = Role::Interactive;
constexpr auto P = Role::Passive;
constexpr unsigned K = kKeyPage;

// Profile buttons: 30 x 30 from (110, 60), every 35 px.
constexpr ControlSpec ProfileButton(unsigned id, const wchar_t* skin, int tipId, int index) {
    return {.id = id,
            .className = L"CImageButton",
            .role = I,
            .parent = K,
            .skin = skin,
            .frames = 4,
            .tipId = tipId,
            .place = Box(Near(110 + 35 * index), Near(60), 30, 30)};
}

constexpr ControlSpec kKeyPage_[] = {
    {.id = Id::kProfilePanel,
     .className = L"CArea",
     .parent = K,
     .place = At(Near(80), Near(50), Near(320), Far(-1))},
    {.id = Id::kFunctionPanel,
     .className = L"CArea",
     .parent = K,
     .place = At(Near(340), Far(-270), Far(-1), Far(-1))},
    ProfileButton(Id::kProfileAdd, L"imgbtn_add.png", 28, 0),
    ProfileButton(Id::kProfileDelete, L"imgbtn_del.png", 30, 1),
    ProfileButton(Id::kProfileRename, L"imgbtn_edit.png", 29, 2),
    ProfileButton(Id::kProfileImport, L"imgbtn_import.png", 26, 3),
    ProfileButton(Id::kProfileExport, L"imgbtn_export.png", 27, 4),
    // The item icon "icon//icon_circle.png" (2 frames) is set for every list
    // by ApplyKindSettings.
    {.id = Id::kProfileList,
     .className = L"DListBox",
     .role = I,
     .parent = K,
     .skin = L"img_edit.png",
     .frames = 4,
     .place = At(Near(80), Near(100), Near(320), Far(-1)),
     .nameId = 1601},
    // Mode 101; its rect comes from the keyboard's layout file.
    {.id = Id::kKeyView, .className = L"KeyboardCtrl", .role = I, .parent = K, .textId = 304},
    {.id = Id::kKeyFunction,
     .className = L"KeyFuncControl",
     .role = I,
     .parent = K,
     .skin = L"img_customkey.png",
     .frames = 4,
     .place = At(Near(340), Far(-270), Far(-1), Far(-1)),
     .nameId = 1602},
};

} // namespace

std::span<const ControlSpec> KeyPageLayout() {
    return kKeyPage_;
}

} // namespace Quillon
