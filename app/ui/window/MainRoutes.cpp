// Which control and notification lead to which page handler.
#include "app/ui/window/MainRoutes.h"

namespace Quillon {
namespace {

template <typename Page, LRESULT (Page::*Method)(const ControlEvent&)>
LRESULT Call(MainPages& pages, const ControlEvent& e) {
    return (pages.Get<Page>().*Method)(e);
}

// A notification that is taken and needs nothing.
LRESULT Nothing(MainPages&, const ControlEvent&) {
    return 1;
}

constexpr unsigned kAny = kAnyNotification;

// clang-format off
constexpr Route kRoutes[] = {
    // The key function picker's choice may come from any control.
    {0, kAnyControl, kNotifyKeyFunction, Call<KeyPage, &KeyPage::OnKeyFunction>, "key function"},

    {41, 41, kClick, Call<CaptionBar, &CaptionBar::OnCloseButton>, "close"},
    {42, 42, kClick, Call<CaptionBar, &CaptionBar::OnMinimise>, "minimise"},
    {44, 44, kClick, Call<CaptionBar, &CaptionBar::OnWebsite>, "website"},
    {49, 49, kNotifyTabSelect, Call<CaptionBar, &CaptionBar::OnTabSelect>, "tab switch"},
    {56, 56, kNotifyDeviceSelect, Call<HomePage, &HomePage::OnDeviceSelect>, "device selection"},

    {60, 60, kClick, Call<KeyPage, &KeyPage::OnProfileAdd>, "profile add"},
    {61, 61, kClick, Call<KeyPage, &KeyPage::OnProfileDelete>, "profile delete"},
    {62, 62, kClick, Call<KeyPage, &KeyPage::OnProfileRename>, "profile rename"},
    {63, 63, kClick, Call<KeyPage, &KeyPage::OnProfileImport>, "profile import"},
    {64, 64, kClick, Call<KeyPage, &KeyPage::OnProfileExport>, "profile export"},
    {66, 66, kAny, Call<KeyPage, &KeyPage::OnProfileList>, "profile list"},
    {67, 67, kAny, Call<KeyPage, &KeyPage::OnKeyView>, "key menu"},
    {69, 69, kAny, Call<KeyPage, &KeyPage::OnKeyFunction>, "key function"},

    // Light page: the colour set and the music rows before the page range.
    {110, 110, kAny, Call<LightPage, &LightPage::OnCustomColourSet>, "custom colour set"},
    {111, 111, kAny, Nothing, "nothing"},
    {136, 136, kClick, Call<LightPage, &LightPage::OnMusicLayer>, "music layer"},
    {138, 138, kClick, Call<LightPage, &LightPage::OnMusicLayer>, "music layer"},
    {140, 140, kClick, Call<LightPage, &LightPage::OnMusicLayer>, "music layer"},
    {142, 142, kClick, Call<LightPage, &LightPage::OnMusicLayer>, "music layer"},
    {144, 144, kClick, Call<LightPage, &LightPage::OnMusicLevel>, "music level"},
    {146, 146, kClick, Call<LightPage, &LightPage::OnMusicLevel>, "music level"},
    {148, 148, kClick, Call<LightPage, &LightPage::OnMusicLevel>, "music level"},
    {150, 156, kClick, Call<LightPage, &LightPage::OnMusicLevel>, "music level"},
    {71, 204, kAny, Call<LightPage, &LightPage::OnLightControl>, "light page"},

    {207, 207, kAny, Call<MacroPage, &MacroPage::OnMacroList>, "macro list"},
    {210, 212, kAny, Call<MacroPage, &MacroPage::OnMacroEvent>, "macro event"},
    {213, 213, kAny, Call<MacroPage, &MacroPage::OnCaptureKey>, "captured key"},
    {216, 216, kClick, Call<MacroPage, &MacroPage::OnInsertStep>, "insert step"},
    {217, 222, kAny, Call<MacroPage, &MacroPage::OnMacroCommand>, "macro command"},
    {223, 223, kNotifyEdited, Call<MacroPage, &MacroPage::OnPlayTimes>, "play times"},
    {225, 226, kClick, Call<MacroPage, &MacroPage::OnDelayFixed>, "delay field off"},
    {227, 227, kClick, Call<MacroPage, &MacroPage::OnDelayRecorded>, "delay field on"},
    {230, 230, kAny, Call<MacroPage, &MacroPage::OnRecordStart>, "record start"},
    {231, 231, kAny, Call<MacroPage, &MacroPage::OnRecordStop>, "record stop"},
    {234, 234, kClick, Nothing, "nothing"},
    {235, 237, kAny, Call<MacroPage, &MacroPage::OnStepButton>, "step button"},
    {242, 242, kNotifyEdited, Call<MacroPage, &MacroPage::OnStepList>, "step edited"},
    {243, 243, kAny, Call<MacroPage, &MacroPage::OnMacroSave>, "macro save"},

    {246, 246, kClick, Call<ConfigPage, &ConfigPage::OnLanguage>, "language"},
    {247, 247, kClick, Call<ConfigPage, &ConfigPage::OnAutorun>, "autorun"},
    {248, 248, kClick, Call<ConfigPage, &ConfigPage::OnKeyReset>, "key profile reset"},
    {249, 249, kClick, Call<ConfigPage, &ConfigPage::OnFactoryReset>, "factory reset"},
    {250, 250, kClick, Call<ConfigPage, &ConfigPage::OnSoftwareUpdate>, "software update"},
    {251, 251, kClick, Call<ConfigPage, &ConfigPage::OnFirmwareUpdate>, "firmware update"},
};
// clang-format on

} // namespace

std::span<const Route> MainRoutes() {
    return kRoutes;
}

const Route* FindRoute(const ControlEvent& e) {
    for (const Route& route : kRoutes) {
        if (route.Matches(e)) {
            return &route;
        }
    }
    return nullptr;
}

LRESULT Dispatch(MainPages& pages, const ControlEvent& e) {
    const Route* route = FindRoute(e);
    return route ? route->handler(pages, e) : 0;
}

} // namespace Quillon
