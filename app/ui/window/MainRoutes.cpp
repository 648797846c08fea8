// Which control and notification lead to which page handler.
#include "app/ui/window/MainRoutes.h"

#include "app/ui/layout/ConfigPageIds.h"
#include "app/ui/layout/FrameIds.h"
#include "app/ui/layout/HomePageIds.h"
#include "app/ui/layout/KeyPageIds.h"
#include "app/ui/layout/LightPageIds.h"
#include "app/ui/layout/MacroPageIds.h"

namespace Quillon {
namespace {

// Turns a page member function into a plain function of the RouteHandler shape, so each table row
// holds an ordinary pointer and the table can stay constexpr. The page is fetched from MainPages
// by type on each call, not stored in the row.
template <typename Page, LRESULT (Page::*Method)(const ControlEvent&)>
LRESULT Call(MainPages& pages, const ControlEvent& e) {
    // Get<Page> is std::get on the pages tuple, so naming a Page type that MainPages lacks fails
    // to compile rather than failing at run time.
    return (pages.Get<Page>().*Method)(e);
}

// A notification that is taken and needs nothing.
LRESULT Nothing(MainPages&, const ControlEvent&) {
    // The nonzero result marks the event as taken even though no page does any work; Dispatch
    // gives 0 only when no row matches.
    return 1;
}

// Short name for the header's any-notification value. A row with it matches whatever code its
// controls send, so the profile list row takes every code from that control.
constexpr unsigned kAny = kAnyNotification;

namespace F = FrameId;
namespace H = HomePageId;
namespace K = KeyPageId;
namespace L = LightPageId;
namespace M = MacroPageId;
namespace C = ConfigPageId;

// clang-format off
constexpr Route kRoutes[] = {
    // The key function picker's choice may come from any control.
    {0, kAnyControl, kNotifyKeyFunction, Call<KeyPage, &KeyPage::OnKeyFunction>, "key function"},

    {F::kClose, F::kClose, kClick, Call<CaptionBar, &CaptionBar::OnCloseButton>, "close"},
    {F::kMinimise, F::kMinimise, kClick, Call<CaptionBar, &CaptionBar::OnMinimise>, "minimise"},
    {F::kWebsite, F::kWebsite, kClick, Call<CaptionBar, &CaptionBar::OnWebsite>, "website"},
    {F::kTabBar, F::kTabBar, kNotifyTabSelect, Call<CaptionBar, &CaptionBar::OnTabSelect>, "tab switch"},
    {H::kDeviceList, H::kDeviceList, kNotifyDeviceSelect, Call<HomePage, &HomePage::OnDeviceSelect>, "device selection"},

    {K::kProfileAdd, K::kProfileAdd, kClick, Call<KeyPage, &KeyPage::OnProfileAdd>, "profile add"},
    {K::kProfileDelete, K::kProfileDelete, kClick, Call<KeyPage, &KeyPage::OnProfileDelete>, "profile delete"},
    {K::kProfileRename, K::kProfileRename, kClick, Call<KeyPage, &KeyPage::OnProfileRename>, "profile rename"},
    {K::kProfileImport, K::kProfileImport, kClick, Call<KeyPage, &KeyPage::OnProfileImport>, "profile import"},
    {K::kProfileExport, K::kProfileExport, kClick, Call<KeyPage, &KeyPage::OnProfileExport>, "profile export"},
    {K::kProfileList, K::kProfileList, kAny, Call<KeyPage, &KeyPage::OnProfileList>, "profile list"},
    {K::kKeyView, K::kKeyView, kAny, Call<KeyPage, &KeyPage::OnKeyView>, "key menu"},
    {K::kKeyFunction, K::kKeyFunction, kAny, Call<KeyPage, &KeyPage::OnKeyFunction>, "key function"},

    // Light page: the colour set and the music rows before the page range.
    {L::kColourSetSelector, L::kColourSetSelector, kAny, Call<LightPage, &LightPage::OnCustomColourSet>, "custom colour set"},
    {L::kApply, L::kApply, kAny, Nothing, "nothing"},
    {L::kForeground, L::kForeground, kClick, Call<LightPage, &LightPage::OnMusicLayer>, "music layer"},
    {L::kAmplitude, L::kAmplitude, kClick, Call<LightPage, &LightPage::OnMusicLayer>, "music layer"},
    {L::kBackground, L::kBackground, kClick, Call<LightPage, &LightPage::OnMusicLayer>, "music layer"},
    {L::kBackgroundBrightness, L::kBackgroundBrightness, kClick, Call<LightPage, &LightPage::OnMusicLayer>, "music layer"},
    {L::kMusicEffect, L::kMusicEffect, kClick, Call<LightPage, &LightPage::OnMusicLevel>, "music level"},
    {L::kSensitivity, L::kSensitivity, kClick, Call<LightPage, &LightPage::OnMusicLevel>, "music level"},
    {L::kPollInterval, L::kPollInterval, kClick, Call<LightPage, &LightPage::OnMusicLevel>, "music level"},
    {L::kMusicColourFirst, L::kMusicColourLast, kClick, Call<LightPage, &LightPage::OnMusicLevel>, "music level"},
    {L::kModeList, L::kAreaLast, kAny, Call<LightPage, &LightPage::OnLightControl>, "light page"},

    {M::kMacroList, M::kMacroList, kAny, Call<MacroPage, &MacroPage::OnMacroList>, "macro list"},
    {M::kKeyRadio, M::kDelayRadio, kAny, Call<MacroPage, &MacroPage::OnMacroEvent>, "macro event"},
    {M::kKeyField, M::kKeyField, kAny, Call<MacroPage, &MacroPage::OnCaptureKey>, "captured key"},
    {M::kInsertStep, M::kInsertStep, kClick, Call<MacroPage, &MacroPage::OnInsertStep>, "insert step"},
    {M::kAdd, M::kRename, kAny, Call<MacroPage, &MacroPage::OnMacroCommand>, "macro command"},
    {M::kPlayTimes, M::kPlayTimes, kNotifyEdited, Call<MacroPage, &MacroPage::OnPlayTimes>, "play times"},
    {M::kDelayMeasured, M::kDelayNone, kClick, Call<MacroPage, &MacroPage::OnDelayFixed>, "delay field off"},
    {M::kDelayFixed, M::kDelayFixed, kClick, Call<MacroPage, &MacroPage::OnDelayRecorded>, "delay field on"},
    {M::kRecord, M::kRecord, kAny, Call<MacroPage, &MacroPage::OnRecordStart>, "record start"},
    {M::kStop, M::kStop, kAny, Call<MacroPage, &MacroPage::OnRecordStop>, "record stop"},
    {M::kStepTime, M::kStepTime, kClick, Nothing, "nothing"},
    {M::kStepUp, M::kStepDelete, kAny, Call<MacroPage, &MacroPage::OnStepButton>, "step button"},
    {M::kStepList, M::kStepList, kNotifyEdited, Call<MacroPage, &MacroPage::OnStepList>, "step edited"},
    {M::kSave, M::kSave, kAny, Call<MacroPage, &MacroPage::OnMacroSave>, "macro save"},

    {C::kLanguage, C::kLanguage, kClick, Call<ConfigPage, &ConfigPage::OnLanguage>, "language"},
    {C::kAutorun, C::kAutorun, kClick, Call<ConfigPage, &ConfigPage::OnAutorun>, "autorun"},
    {C::kLightingServer, C::kLightingServer, kClick, Call<ConfigPage, &ConfigPage::OnLightingServer>, "lighting server"},
    {C::kKeyReset, C::kKeyReset, kClick, Call<ConfigPage, &ConfigPage::OnKeyReset>, "key profile reset"},
    {C::kFactoryReset, C::kFactoryReset, kClick, Call<ConfigPage, &ConfigPage::OnFactoryReset>, "factory reset"},
    {C::kSoftwareUpdate, C::kSoftwareUpdate, kClick, Call<ConfigPage, &ConfigPage::OnSoftwareUpdate>, "software update"},
    {C::kFirmwareUpdate, C::kFirmwareUpdate, kClick, Call<ConfigPage, &ConfigPage::OnFirmwareUpdate>, "firmware update"},
};
// clang-format on

} // namespace

// Exposes the whole table in its stored order, which is the same order FindRoute scans, so a
// listing of routes also shows which row wins for a given id.
std::span<const Route> MainRoutes() {
    return kRoutes;
}

// A linear scan that stops at the first matching row, so the order of kRoutes settles overlaps.
// The leading key-function row holds ids 0 to kAnyControl and takes kNotifyKeyFunction from every
// control before any page row is tried. A single-id row placed above a range that covers the same
// id wins over that range. kClick and kNotifyTabSelect are both 2, so rows tell those two apart
// only by id.
const Route* FindRoute(const ControlEvent& e) {
    for (const Route& route : kRoutes) {
        if (route.Matches(e)) {
            // Points into the static table, so the pointer stays valid for the program's life.
            return &route;
        }
    }
    // Null when no row both holds the id and accepts the code. A row whose range holds the id but
    // names another code is skipped, not taken.
    return nullptr;
}

// Finds the row and runs its handler with the same pages and event; the handler's result becomes
// the message result.
LRESULT Dispatch(MainPages& pages, const ControlEvent& e) {
    const Route* route = FindRoute(e);
    // 0 for an unrouted event, which per the header leaves it to the toolkit.
    return route ? route->handler(pages, e) : 0;
}

} // namespace Quillon
