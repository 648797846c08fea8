// The light page with the simulated Q400 on a cable: choosing an effect,
// moving the brightness slider and typing a colour each end as the light
// report the keyboard receives. The simulator's log is the oracle.
#include "app/base/AppPaths.h"
#include "app/base/UITextIds.h"
#include "app/session/SessionLight.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/layout/ConfigPageIds.h"
#include "app/ui/layout/LightPageIds.h"
#include "app/ui/testing/MainWindowRig.h"
#include "app/ui/window/MainPages.h"
#include "app/ui/window/MainRoutes.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/KeyboardCtrl.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace Quillon::Testing {
namespace {

using namespace std::chrono_literals;

namespace Id = LightPageId;
constexpr unsigned kEditChanged = 26;
// Q400 effects: 1 has a palette and left/right, 2 brightness and speed, 4
// is the single colour effect, 7 the per-key colours, 8 the music level.
constexpr int kWave = 1;
constexpr int kBreathing = 2;
constexpr int kSingleColour = 4;
constexpr int kPerKey = 7;
constexpr int kMusic = 8;
constexpr int kLightTab = 3;
constexpr int kKeyTab = 1;

class LightPageTest : public MainWindowTest {
protected:
    bool StartsUnplugged() const override { return false; }
    void SetUp() override {
        MainWindowTest::SetUp();
        log = scratch.Path() / "q400.log";
        env.Set("QUILLON_SIM_LOG", log.string());
        // No sound server: the level path is fed by the tests themselves.
        env.Set("PULSE_SERVER", (scratch.Path() / "no-server").string());
        // The update checks queued before the pages fail at once instead of
        // waiting for a network the test does not have.
        for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY"}) {
            env.Set(proxy, "http://127.0.0.1:9");
        }
        // The keyboard's database lives in the data folder.
        ASSERT_TRUE(EnsureDirectory(GetDataFolder()));
        ASSERT_TRUE(EnsureDirectory(GetDatabaseFolder()));
        StartWindow("wired");
        ASSERT_TRUE(PumpUntil([&] { return TitleOf(Control(55)) == LoadUIText(kTextConnected); }));
        // The pages reload after the connection: the effect list fills.
        ASSERT_TRUE(PumpUntil([&] { return List().GetItemCount() > 0; }));
    }
    std::string Log() const {
        std::ifstream in(log);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The last light report (feature command F7) the keyboard received.
    std::string LastLightReport() const {
        const std::string all = Log();
        const std::string head = "set_feature main 07 f7";
        const auto at = all.rfind(head);
        return at == std::string::npos ? std::string{} : all.substr(at, all.find('\n', at) - at);
    }
    bool EndsWithReport(const std::string& report) {
        return PumpUntil([&] { return LastLightReport() == report; });
    }
    VellumUI::DListBox& List() {
        return *dynamic_cast<VellumUI::DListBox*>(Control(Id::kModeList));
    }
    // As the list reports a new selection of `mode`.
    void ChooseEffect(int mode) {
        List().SetCurSel(List().FindItemData(static_cast<std::uint32_t>(mode)));
        EXPECT_EQ(dlg->OnMessage(Id::kModeList, kClick, 0, 0), 1);
    }
    VellumUI::MEdit& Field(int channel) {
        return *dynamic_cast<VellumUI::MEdit*>(Control(Id::kRedField + channel));
    }
    VellumUI::KeyboardCtrl& View() {
        return *dynamic_cast<VellumUI::KeyboardCtrl*>(Control(Id::kView));
    }
    SessionLight& Light() { return session->GetLight(); }
    // A click as the main controller passes it on.
    void Click(unsigned id) { EXPECT_EQ(dlg->OnMessage(id, kClick, 0, 0), 1); }
    // An effect the Q400's layout does not have, added to the database as
    // the next mode, and the list reloaded.
    void AddEffect(int mode, int features) {
        LightInfo light;
        light.profile = 1;
        light.name = L"1400";
        light.mode = mode;
        light.brightness = 4;
        light.speed = 3;
        light.colorful = 1;
        light.color_value = 255;
        light.config_func = features;
        ASSERT_GT(KeyboardDB::Instance().AddLight(light), 0);
        dlg->GetState().pages.Get<LightPage>().Reload();
        ASSERT_GE(List().FindItemData(static_cast<std::uint32_t>(mode)), 0);
    }
    // Lines the keyboard has received so far; settles the window first.
    std::size_t Transfers() {
        PumpUntil([] { return false; }, 300ms);
        const std::string all = Log();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n'));
    }

    QuillonTesting::TempDir scratch;
    std::filesystem::path log;
};

// The music level effect cannot be streamed without the cable: the list
// leaves it out in the wireless modes.
TEST_F(LightPageTest, MusicOnlyEffectIsListedOnlyOnCable) {
    constexpr std::uint32_t kMusicLevel = 8;
    EXPECT_GE(List().FindItemData(kMusicLevel), 0);
    StopWindow();
    StartWindow("wireless");
    ASSERT_TRUE(PumpUntil([&] { return List().GetItemCount() > 0; }));
    EXPECT_LT(List().FindItemData(kMusicLevel), 0);
    EXPECT_GE(List().FindItemData(kBreathing), 0);
}

// Report bytes: 07 F7, mode - 1, colour index, direction, speed - 1,
// brightness - 1, option; the single colour effect carries red and green in
// place of direction and speed and blue last.
TEST_F(LightPageTest, ChosenEffectIsTheKeyboardsLightReport) {
    struct Case {
        int mode;
        const char* report;
    };
    const Case cases[] = {
        {kBreathing, "set_feature main 07 f7 01 00 00 02 03 00"},
        {kSingleColour, "set_feature main 07 f7 03 00 ff 00 03 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ChooseEffect(c.mode);
        EXPECT_TRUE(EndsWithReport(c.report)) << LastLightReport();
        EXPECT_TRUE(Control(Id::kBrightness)->IsVisible());
    }
}

TEST_F(LightPageTest, BrightnessReachesTheKeyboard) {
    ChooseEffect(kBreathing);
    auto* slider = dynamic_cast<VellumUI::MSlider*>(Control(Id::kBrightness));
    slider->SetProgress(2);
    EXPECT_EQ(dlg->OnMessage(Id::kBrightness, kClick, 0, 0), 1);
    EXPECT_TRUE(EndsWithReport("set_feature main 07 f7 01 00 00 02 01 00")) << LastLightReport();
}

// Typed colour values are clamped to a byte, shown clamped in the field and
// on the slider, and the colour they make is the single colour effect's.
TEST_F(LightPageTest, TypedColourIsClampedAndReachesTheKeyboard) {
    struct Case {
        int channel;
        const wchar_t* typed;
        const wchar_t* shown;
        int slider;
        const char* report;
    };
    const Case cases[] = {
        {0, L"999", L"255", 255, "set_feature main 07 f7 03 00 ff 00 03 00"},
        {1, L"128", L"128", 128, "set_feature main 07 f7 03 00 ff 80 03 00"},
        {2, L"300", L"255", 255, "set_feature main 07 f7 03 00 ff 80 03 ff"},
        {0, L"-5", L"0", 0, "set_feature main 07 f7 03 00 00 80 03 ff"},
    };
    ChooseEffect(kSingleColour);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        Field(c.channel).SetControlTitle(c.typed);
        EXPECT_EQ(dlg->OnMessage(Id::kRedField + c.channel, kEditChanged, 0, 0), 1);
        EXPECT_EQ(Field(c.channel).GetEditText(), c.shown);
        auto* slider = dynamic_cast<VellumUI::MSlider*>(Control(Id::kRedSlider + c.channel));
        EXPECT_EQ(slider->GetProgress(), c.slider);
        EXPECT_TRUE(EndsWithReport(c.report)) << LastLightReport();
    }
}

// Report bytes of the Wave effect: 07 F7 00, colour index, direction,
// speed - 1, brightness - 1, option.
TEST_F(LightPageTest, PaletteAndDirectionReachTheKeyboard) {
    struct Case {
        unsigned id;
        bool left; // the left button's state after the click
        const char* report;
    };
    const Case cases[] = {
        {87, false, "set_feature main 07 f7 00 03 00 02 03 00"}, // fourth palette button
        {79, true, "set_feature main 07 f7 00 03 01 02 03 00"},  // left
        {80, false, "set_feature main 07 f7 00 03 02 02 03 00"}, // right
        {84, false, "set_feature main 07 f7 00 00 02 02 03 00"}, // multi-colour button
    };
    ChooseEffect(kWave);
    ASSERT_TRUE(EndsWithReport("set_feature main 07 f7 00 00 00 02 03 00")) << LastLightReport();
    EXPECT_TRUE(Control(84)->IsVisible());
    EXPECT_FALSE(Control(93)->IsVisible()) << "the second palette is another effect's";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        dynamic_cast<VellumUI::CCheckButton*>(Control(79))->SetCheck(c.left);
        dynamic_cast<VellumUI::CCheckButton*>(Control(80))->SetCheck(!c.left);
        Click(c.id);
        EXPECT_TRUE(EndsWithReport(c.report)) << LastLightReport();
    }
}

// Six areas of seven colours share three bytes of the report, a nibble
// each: area 1 and 6 the high nibble of speed (sent undecremented by
// effect 9), 2 and 3 the low and high nibble of direction, 4 and 5 those of
// the colour index. The other nibble stays.
TEST_F(LightPageTest, AreaColoursPackIntoTheReportsNibbles) {
    constexpr int kAreaEffect = 9;
    ASSERT_NO_FATAL_FAILURE(AddEffect(kAreaEffect, 0x800));
    ChooseEffect(kAreaEffect);
    ASSERT_TRUE(EndsWithReport("set_feature main 07 f7 08 00 00 03 03 00")) << LastLightReport();
    EXPECT_TRUE(Control(157)->IsVisible());
    EXPECT_FALSE(Control(75)->IsVisible());
    struct Case {
        unsigned id; // area first id + colour
        const char* report;
    };
    const Case cases[] = {
        {182 + 3, "set_feature main 07 f7 08 03 00 03 03 00"},
        {190 + 5, "set_feature main 07 f7 08 53 00 03 03 00"},
        {158 + 2, "set_feature main 07 f7 08 53 00 23 03 00"},
        {166 + 6, "set_feature main 07 f7 08 53 06 23 03 00"},
        {174 + 1, "set_feature main 07 f7 08 53 16 23 03 00"},
        {198 + 4, "set_feature main 07 f7 08 53 16 43 03 00"},
        {182 + 0, "set_feature main 07 f7 08 50 16 43 03 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Click(c.id);
        EXPECT_TRUE(EndsWithReport(c.report)) << LastLightReport();
    }
}

// Painted keys are stored and written as the per-key colour chunks (8B len
// offset, then R G B FF per light index; Esc is light index 0). The Q400
// has no custom colour sets on the keyboard: choosing one sends nothing and
// the view keeps the stored colours, which come back with the effect.
TEST_F(LightPageTest, PaintedKeysAreStoredAndWrittenAndColourSetsSendNothing) {
    constexpr std::uint32_t kEsc = 0x29;
    constexpr std::uint32_t kPainted = 0xFF8040; // R 40, G 80, B FF
    ChooseEffect(kPerKey);
    ASSERT_TRUE(EndsWithReport("set_feature main 07 f7 06 00 00 02 03 00")) << LastLightReport();
    EXPECT_TRUE(Control(111)->IsVisible()) << "apply button";
    View().SetKeyColor(kEsc, kPainted);
    Click(Id::kView);
    EXPECT_TRUE(PumpUntil([&] {
        return Log().find("write main 00 8b 3c 00 00 40 80 ff ff") != std::string::npos;
    })) << Log().substr(Log().size() > 3000 ? Log().size() - 3000 : 0);

    const std::size_t before = Transfers();
    EXPECT_EQ(dlg->OnMessage(110, kClick, 1, 0), 1); // the second set
    EXPECT_EQ(Transfers(), before);
    EXPECT_EQ(View().GetKeyColor(kEsc), kPainted);

    ChooseEffect(kBreathing);
    View().SetKeyColor(kEsc, 0);
    ChooseEffect(kPerKey);
    EXPECT_EQ(View().GetKeyColor(kEsc), kPainted) << "loaded from the database";
}

// A block whose sample at (count - 10) is 0x4000 is level 64; choosing the
// music effect reads the sensitivity slider at 100, sensitivity 2: 128.
TEST_F(LightPageTest, MusicLevelReportsFlowOnlyWhileTheMusicEffectIsShown) {
    std::vector<std::int16_t> block(64, 0);
    block[block.size() - 10] = 0x4000;
    const std::string report = "set_feature main 07 23 45 67 89 01 00 80";
    auto reports = [&] {
        const std::string all = Log();
        std::size_t count = 0;
        for (auto at = all.find(report); at != std::string::npos; at = all.find(report, at + 1))
            ++count;
        return count;
    };
    dlg->GetState().pages.Get<CaptionBar>().SwitchTab(kLightTab);
    ChooseEffect(kMusic);
    EXPECT_TRUE(Control(143)->IsVisible());
    EXPECT_FALSE(Light().visualizer.IsDisplayOn()) << "the Q400 animates the level itself";
    Light().OnMusicLevelBlock(block);
    EXPECT_TRUE(PumpUntil([&] { return reports() == 1; }));
    EXPECT_EQ(View().GetKeyColor(0x29), 0xFFFF00u);
    std::size_t sent = 1;

    // Another tab: the effect stays chosen, the keyboard hears nothing.
    dlg->GetState().pages.Get<CaptionBar>().SwitchTab(kKeyTab);
    Light().OnMusicLevelBlock(block);
    dlg->GetState().pages.Get<CaptionBar>().SwitchTab(kLightTab);
    Light().OnMusicLevelBlock(block);
    ++sent;
    EXPECT_TRUE(PumpUntil([&] { return reports() == sent; }));
    Transfers();
    EXPECT_EQ(reports(), sent);

    ChooseEffect(kBreathing);
    EXPECT_FALSE(Control(143)->IsVisible());
    Light().OnMusicLevelBlock(block);
    Transfers();
    EXPECT_EQ(reports(), sent);
}

// The screen effect is shown, not written: sampling is on while it is the
// shown effect and off once another one is.
TEST_F(LightPageTest, ScreenEffectSamplesOnlyWhileShownAndWritesNothing) {
    constexpr int kScreenEffect = 9;
    ASSERT_NO_FATAL_FAILURE(AddEffect(kScreenEffect, 0x400));
    ChooseEffect(kBreathing);
    ASSERT_TRUE(EndsWithReport("set_feature main 07 f7 01 00 00 02 03 00"));
    const std::size_t before = Transfers();
    ChooseEffect(kScreenEffect);
    EXPECT_TRUE(Light().screen.IsSampling());
    EXPECT_EQ(Transfers(), before);
    EXPECT_EQ(session->GetLiveColourState().mode_flags, 0x400u);
    ChooseEffect(kSingleColour);
    EXPECT_FALSE(Light().screen.IsSampling());
    EXPECT_TRUE(EndsWithReport("set_feature main 07 f7 03 00 ff 00 03 00")) << LastLightReport();
}

// The per-key effect shows the swatch and the colour editor, never the
// colourful box, whose click would write a colour that mode does not use.
TEST_F(LightPageTest, OnlyEffectsWithTheSwatchBitShowTheColourfulBox) {
    struct Case {
        int mode;
        bool colourful;
    };
    for (const Case c : {Case{kPerKey, false}, Case{kSingleColour, true}, Case{kPerKey, false}}) {
        ChooseEffect(c.mode);
        EXPECT_TRUE(Control(Id::kSwatch)->IsVisible()) << c.mode;
        EXPECT_EQ(Control(Id::kColourful)->IsVisible(), c.colourful) << c.mode;
    }
}

// A language change renames the effects at once, the chosen one still
// chosen.
TEST_F(LightPageTest, ALanguageChangeRenamesTheEffects) {
    ChooseEffect(kBreathing);
    auto* languages = dynamic_cast<VellumUI::MComboBox*>(Control(ConfigPageId::kLanguage));
    ASSERT_NE(languages, nullptr);
    for (const int language : {kLanguageChinese, kLanguageEnglish}) {
        languages->SelectData(static_cast<std::uint32_t>(language));
        dlg->OnMessage(ConfigPageId::kLanguage, kClick, 0, 0);
        std::vector<LightInfo> lights;
        KeyboardDB::Instance().GetLights(1, lights);
        ASSERT_EQ(List().GetItemCount(), static_cast<int>(lights.size()));
        for (int i = 0; i < List().GetItemCount(); ++i) {
            EXPECT_EQ(List().GetItemText(i),
                      LoadUIText(std::stoi(lights[static_cast<std::size_t>(i)].name)))
                << language << " item " << i;
        }
        EXPECT_EQ(List().GetCurData(), static_cast<std::uint32_t>(kBreathing)) << language;
    }
}

} // namespace
} // namespace Quillon::Testing
