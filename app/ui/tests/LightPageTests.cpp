// The light page with the simulated Q400 on a cable: choosing an effect,
// moving the brightness slider and typing a colour each end as the light
// report the keyboard receives. The simulator's log is the oracle.
#include "app/base/AppPaths.h"
#include "app/ui/MainRoutes.h"
#include "app/ui/tests/MainWindowRig.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/device/DListBox.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace Quillon::Testing {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kModeList = 71;
constexpr unsigned kBrightness = 75;
constexpr unsigned kRedSlider = 120;
constexpr unsigned kRedField = 123;
constexpr unsigned kEditChanged = 26;
constexpr int kConnectedText = 60;
// Q400 effects: 2 has brightness and speed, 4 is the single colour effect.
constexpr int kBreathing = 2;
constexpr int kSingleColour = 4;

class LightPageTest : public MainWindowTest {
protected:
    bool StartsUnplugged() const override { return false; }
    void SetUp() override {
        MainWindowTest::SetUp();
        log = scratch.Path() / "q400.log";
        env.Set("QUILLON_SIM_LOG", log.string());
        // The update checks queued before the pages fail at once instead of
        // waiting for a network the test does not have.
        for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY"}) {
            env.Set(proxy, "http://127.0.0.1:9");
        }
        // The keyboard's database lives in the data folder.
        ASSERT_TRUE(EnsureDirectory(GetDataFolder()));
        ASSERT_TRUE(EnsureDirectory(GetDatabaseFolder()));
        StartWindow("wired");
        ASSERT_TRUE(WaitFor([&] { return TitleOf(Control(55)) == LoadUIText(kConnectedText); }));
        // The pages reload after the connection: the effect list fills.
        ASSERT_TRUE(WaitFor([&] { return List().GetItemCount() > 0; }));
    }
    template <typename Done> bool WaitFor(Done done) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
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
        return WaitFor([&] { return LastLightReport() == report; });
    }
    VellumUI::DListBox& List() { return *dynamic_cast<VellumUI::DListBox*>(Control(kModeList)); }
    // As the list reports a new selection of `mode`.
    void ChooseEffect(int mode) {
        List().SetCurSel(List().FindItemData(static_cast<std::uint32_t>(mode)));
        EXPECT_EQ(dlg->OnMessage(kModeList, kClick, 0, 0), 1);
    }
    VellumUI::MEdit& Field(int channel) {
        return *dynamic_cast<VellumUI::MEdit*>(Control(kRedField + channel));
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
    ASSERT_TRUE(WaitFor([&] { return List().GetItemCount() > 0; }));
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
        EXPECT_TRUE(Control(kBrightness)->IsVisible());
    }
}

TEST_F(LightPageTest, BrightnessReachesTheKeyboard) {
    ChooseEffect(kBreathing);
    auto* slider = dynamic_cast<VellumUI::MSlider*>(Control(kBrightness));
    slider->SetProgress(2);
    EXPECT_EQ(dlg->OnMessage(kBrightness, kClick, 0, 0), 1);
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
        EXPECT_EQ(dlg->OnMessage(kRedField + c.channel, kEditChanged, 0, 0), 1);
        EXPECT_EQ(Field(c.channel).GetEditText(), c.shown);
        auto* slider = dynamic_cast<VellumUI::MSlider*>(Control(kRedSlider + c.channel));
        EXPECT_EQ(slider->GetProgress(), c.slider);
        EXPECT_TRUE(EndsWithReport(c.report)) << LastLightReport();
    }
}

} // namespace
} // namespace Quillon::Testing
