// The keyboard definition loaded from the shipped data as the main window
// loads it, with the key assignment view's part shown in one keyboard view;
// shared by the tests and the benchmarks. The program folder is the runtime
// folder with the shipped data.
#pragma once

#include "toolkit/core/Manager.h"
#include "toolkit/device/KeyboardCtrl.h"

#include "app/device/KeyboardDef.h"

#include <filesystem>
#include <string>

namespace VellumUI::Testing {

// The program folder of the tests: the runtime folder with the shipped data.
inline std::filesystem::path ProgramFolder() {
    return std::filesystem::path(Manager::GetProgramFolder());
}

// config.xml and the layout of the start-up device type into `def`; returns
// config.xml's value and, through `layout`, the layout's.
inline Quillon::DeviceConfig LoadDefinition(Quillon::KeyboardDef& def,
                                            Quillon::KeyboardLayout* layout = nullptr) {
    Quillon::DeviceConfig config = def.LoadDeviceConfig(ProgramFolder());
    Quillon::KeyboardLayout loaded =
        def.LoadKeyboardLayout(ProgramFolder(), Quillon::KeyboardDef::kStartupDeviceType, 1);
    if (layout) {
        *layout = std::move(loaded);
    }
    return config;
}

// Loads the definition and fills `view` as the key assignment page's view.
inline void LoadIntoView(Quillon::KeyboardDef& def, KeyboardCtrl& view) {
    Quillon::KeyboardLayout layout;
    LoadDefinition(def, &layout);
    view.ClearItem();
    if (layout.picture) {
        view.SetKeyboardImage(layout.picture->image);
        view.SetWidthAndHeight(layout.picture->width, layout.picture->height);
    }
    for (const Quillon::KeyboardLayout::Key& key : layout.keys) {
        const Quillon::KeyRect& r = key.rect;
        view.AddKeyItem(key.name, key.desc, static_cast<std::uint32_t>(key.code),
                        {r.left, r.top, r.right, r.bottom}, std::wstring());
    }
}

} // namespace VellumUI::Testing
