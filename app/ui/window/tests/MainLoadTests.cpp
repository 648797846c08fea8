// The device layer's values as the window applies them: what config.xml and
// the Q400 layout say, read once more here, must end up on the labels, the
// device list, the HID match rules, the light sliders and both keyboard
// views; the page reload after a connection reloads the pages its flags name.
#include "app/base/AppPaths.h"
#include "app/device/HidDeviceManager.h"
#include "app/device/KeyboardDef.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/testing/MainWindowRig.h"
#include "common/Version.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/core/Manager.h"
#include "toolkit/device/CDeviceCtrl.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/KeyboardCtrl.h"

#include <algorithm>

namespace Quillon::Testing {
namespace {

TEST_F(MainWindowTest, StartUpShowsTheLoadedDefinition) {
    const std::filesystem::path folder(VellumUI::Manager::GetProgramFolder());
    KeyboardDef def;
    const DeviceConfig config = def.LoadDeviceConfig(folder);
    const KeyboardLayout layout =
        def.LoadKeyboardLayout(folder, KeyboardDef::kStartupDeviceType, 1);
    ASSERT_TRUE(config.software_version.has_value());
    ASSERT_TRUE(config.copyright_info.has_value());
    ASSERT_TRUE(layout.light_limits.has_value());
    ASSERT_FALSE(layout.keys.empty());

    // The package's version, from the top CMakeLists.
    EXPECT_EQ(TitleOf(Control(58)), L"Ver: " + Common::Utf8ToWide(Common::PackageVersion()));
    EXPECT_EQ(Common::PackageVersion(), std::string("0.1.0"));
    // Inside the tab bar, which ends at x = 79.
    EXPECT_LE(Control(58)->GetRect().right, 79);
    EXPECT_EQ(TitleOf(Control(57)), *config.copyright_info);

    auto* list = dynamic_cast<VellumUI::CDeviceCtrl*>(Control(56));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetDevices().size(), config.keyboards.size());
    EXPECT_EQ(list->GetDevices()[0].name, config.keyboards[0].record.name);
    // Every mode is a match rule of the process-wide manager.
    const std::vector<HidMatchRule> rules = HidDeviceManager::Instance().GetRules();
    for (const DeviceRecord& mode : config.keyboards[0].modes) {
        EXPECT_TRUE(std::any_of(rules.begin(), rules.end(), [&](const HidMatchRule& r) {
            return r.vid == mode.vid && r.pid == mode.pid && r.mode == mode.mode;
        })) << mode.pid;
    }

    for (auto [id, maximum] : {std::pair{75u, layout.light_limits->brightness_max},
                               std::pair{77u, layout.light_limits->speed_max}}) {
        auto* slider = dynamic_cast<VellumUI::MSlider*>(Control(id));
        ASSERT_NE(slider, nullptr) << id;
        EXPECT_EQ(slider->GetMaxProgress(), maximum) << id;
    }
    // The key page's and the light page's views hold every key of the layout.
    for (unsigned id : {67u, 72u}) {
        auto* view = dynamic_cast<VellumUI::KeyboardCtrl*>(Control(id));
        ASSERT_NE(view, nullptr) << id;
        EXPECT_EQ(view->GetKeyItems().size(), layout.keys.size()) << id;
    }
    EXPECT_EQ(session->GetKeyboardName(), layout.keyboard_name);
}

class PageReloadTest : public MainWindowTest {
protected:
    bool StartsUnplugged() const override { return false; }
    void SetUp() override {
        MainWindowTest::SetUp();
        std::filesystem::create_directories(std::filesystem::path(GetDataFolder()) / "db");
        StartWindow("unplugged");
        ASSERT_TRUE(KeyboardDB::Instance().IsOpened());
    }
    int ShownMacros() { return dynamic_cast<VellumUI::DListBox&>(*Control(207)).GetItemCount(); }
};

TEST_F(PageReloadTest, OnlyThePagesTheFlagsNameAreReloaded) {
    ASSERT_EQ(ShownMacros(), 0);
    // A macro the database gained behind the window's back shows once the
    // macro page is reloaded, and only then.
    KeyboardDB::Instance().AddMacro(L"behind");
    // Task 5's reloads, as the session tells them from the task runner.
    session->RefreshPages(KeyboardDef::kPageKeys | KeyboardDef::kPageLight);
    // Posts run in order: once this one ran, the reload has.
    bool reloaded = false;
    dlg->PostToUi([&] { reloaded = true; });
    ASSERT_TRUE(PumpUntil([&] { return reloaded; }));
    EXPECT_EQ(ShownMacros(), 0);
    session->RefreshPages(KeyboardDef::kPageMacro);
    EXPECT_TRUE(PumpUntil([&] { return ShownMacros() == 1; }));
}

} // namespace
} // namespace Quillon::Testing
