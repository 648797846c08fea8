// Commands carried out against a keyboard session on the simulated Q400, as
// the running copy carries them out (a connected session with its key
// filter) and as a window-less run does (a session of its own, started and
// stopped for the one command). The simulator's transfer log, the database
// and the filter's output are the oracles; a command that fails leaves all
// three as they were.
#include "app/base/AppPaths.h"
#include "app/cli/CliRunner.h"
#include "app/cli/WindowlessRun.h"
#include "app/keys/KeyAssignments.h"
#include "app/session/KeyboardSession.h"
#include "app/session/SessionLight.h"
#include "app/session/tests/SessionKeyPress.h"
#include "app/session/tests/SessionTestEnvironment.h"
#include "app/softkeys/EvdevCodes.h"
#include "app/softkeys/InputEvent.h"
#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/SimKeyFilter.h"
#include "app/softkeys/SoftKeyServices.h"
#include "app/storage/KeyboardDB.h"
#include "common/Utf.h"
#include "program/services/Services.h"
#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace Quillon {
namespace {

using namespace std::chrono_literals;

constexpr int kUsageA = 4;   // HID usage
constexpr int kUsageF1 = 58; // HID usage
constexpr int kSecondEffect = 2;
// DListBox's notification of a row chosen.
constexpr int kChosen = 2;

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The transfers of the log from byte `from` on, without their time stamps.
std::vector<std::string> TransfersOf(const std::string& log, std::size_t from) {
    std::vector<std::string> lines;
    std::istringstream in(log.substr(std::min(from, log.size())));
    for (std::string line; std::getline(in, line);) {
        const std::size_t space = line.find(' ');
        if (space != std::string::npos) {
            lines.push_back(line.substr(space + 1));
        }
    }
    return lines;
}

class CliSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = scratch.Path() / "q400.log";
        ASSERT_TRUE(SessionTesting::PrepareSimulatedSession(env, scratch.Path(), log));
    }
    void TearDown() override {
        if (session) {
            session->Stop();
        }
        session.reset();
        KeyboardDB::Instance().Close();
    }
    void MakeSession() {
        session = std::make_unique<KeyboardSession>(
            CreateSessionServices(std::filesystem::path(Common::WideToUtf8(GetProgramFolder())),
                                  std::filesystem::path(Common::WideToUtf8(GetDataFolder()))),
            loop.Poster());
    }
    // The running copy: connected, the filter armed, the key page's first
    // rebuild done (three profiles, the first current).
    void Connect() {
        MakeSession();
        std::string message;
        ASSERT_TRUE(session->StartKeyFilter(message)) << message;
        ASSERT_FALSE(session->LoadDeviceConfig().keyboards.empty());
        ASSERT_FALSE(session->LoadKeyboardLayout(KeyboardDef::kStartupDeviceType).keys.empty());
        session->Start();
        ASSERT_TRUE(
            loop.RunUntil([&] { return session->IsConnected() && session->IsIdle(); }, 10s));
        ASSERT_EQ(Run({"profile", "list"}).status, CliStatus::Ok);
    }
    CliAnswer Run(std::vector<std::string> args) {
        return RunCommandLine(*session, args, scratch.Path().string());
    }
    bool Settle() {
        return loop.RunUntil([&] { return session->IsIdle(); }, 10s);
    }
    std::vector<int> Press(int usage) { return SessionTesting::PressKey(*session, usage); }
    // A profile "Gaming" that maps A to F1; its id.
    int AddGaming() {
        ProfileInfo gaming;
        gaming.name = L"Gaming";
        const int id = KeyboardDB::Instance().AddProfile(gaming);
        EXPECT_EQ(AssignKey(KeyboardDB::Instance(), id, 0, kUsageA,
                            PickerAssignment(kUsageF1, 0, 0, L"F1")),
                  AssignOutcome::Stored);
        return id;
    }
    std::string EffectName(int mode) {
        const CliAnswer list = Run({"light", "list"});
        std::istringstream lines(list.out);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t tab = line.find('\t');
            if (tab != std::string::npos && std::stoi(line.substr(2, tab - 2)) == mode) {
                return line.substr(tab + 1);
            }
        }
        return {};
    }

    QuillonTesting::TempHome home;
    QuillonTesting::TempDir scratch;
    QuillonTesting::ScopedEnv env;
    std::filesystem::path log;
    CommandLoop loop;
    std::unique_ptr<KeyboardSession> session;
};

TEST_F(CliSessionTest, ProfilesAreListedSwitchedAndTheFilterArmedOnce) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    const int gaming = AddGaming();
    EXPECT_EQ(Press(kUsageA), std::vector<int>{EvdevFromUsage(kUsageA)});

    struct Listener final : SessionListener {
        std::vector<int> told;
        void OnKeyProfileChanged(int profile) override { told.push_back(profile); }
    } listener;
    session->AddListener(listener);
    const std::size_t mark = ReadAll(log).size();
    CliAnswer use = Run({"profile", "use", "Gaming"});
    EXPECT_EQ(use.status, CliStatus::Ok) << use.err;
    EXPECT_EQ(session->GetKeyProfile(), gaming);
    EXPECT_EQ(KeyboardDB::Instance().GetActiveProfile(), gaming);
    EXPECT_EQ(Press(kUsageA), std::vector<int>{EvdevFromUsage(kUsageF1)});
    // A profile switch sends nothing to the keyboard, as a click does.
    EXPECT_TRUE(TransfersOf(ReadAll(log), mark).empty());
    ASSERT_TRUE(loop.RunUntil([&] { return !listener.told.empty(); }, 2s));
    EXPECT_EQ(listener.told, std::vector<int>{gaming});
    session->RemoveListener(listener);

    const CliAnswer list = Run({"profile", "list"});
    EXPECT_NE(list.out.find("* " + std::to_string(gaming) + "\tGaming\n"), std::string::npos)
        << list.out;
    const CliAnswer json = Run({"profile", "list", "--json"});
    EXPECT_NE(json.out.find("{\"id\":" + std::to_string(gaming) +
                            ",\"name\":\"Gaming\",\"current\":true,\"programs\":[]}"),
              std::string::npos)
        << json.out;

    // By number, back to the first; then the errors, which change nothing.
    EXPECT_EQ(Run({"profile", "use", "1"}).status, CliStatus::Ok);
    EXPECT_EQ(Press(kUsageA), std::vector<int>{EvdevFromUsage(kUsageA)});
    const CliAnswer missing = Run({"profile", "use", "Nothing"});
    EXPECT_EQ(missing.status, CliStatus::NotFound);
    EXPECT_EQ(missing.err, "quillon: no such profile: Nothing\n");
    EXPECT_EQ(Run({"profile", "use", "Gam\ning"}).status, CliStatus::Usage);
    ProfileInfo twin;
    twin.name = L"Gaming";
    KeyboardDB::Instance().AddProfile(twin);
    EXPECT_EQ(Run({"profile", "use", "Gaming"}).status, CliStatus::NotFound);
    EXPECT_EQ(KeyboardDB::Instance().GetActiveProfile(), 1);
    EXPECT_EQ(session->GetKeyProfile(), 1);
}

TEST_F(CliSessionTest, ExchangeFilesGoOutAndComeBackAndGarbageIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    AddGaming();
    EXPECT_EQ(Run({"profile", "export", "Gaming", "g.xml"}).status, CliStatus::Ok);
    const std::string file = ReadAll(scratch.Path() / "g.xml");
    EXPECT_NE(file.find("<?xml"), std::string::npos);
    EXPECT_EQ(Run({"profile", "export", "Nothing", "n.xml"}).status, CliStatus::NotFound);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "n.xml"));
    EXPECT_EQ(Run({"profile", "export", "Gaming", "no/such/folder/g.xml"}).status,
              CliStatus::Failed);

    std::filesystem::copy_file(scratch.Path() / "g.xml", scratch.Path() / "Imported.xml");
    const CliAnswer imported = Run({"profile", "import", "Imported.xml"});
    ASSERT_EQ(imported.status, CliStatus::Ok) << imported.err;
    EXPECT_EQ(imported.out, "Imported\n");
    std::vector<ProfileInfo> rows;
    KeyboardDB::Instance().GetProfiles(rows);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.back().name, L"Imported");
    // As the key page does: the imported profile is current and armed.
    EXPECT_EQ(session->GetKeyProfile(), rows.back().profile);
    EXPECT_EQ(Press(kUsageA), std::vector<int>{EvdevFromUsage(kUsageF1)});

    // A binding is the profile row's own: it moves between profiles, and
    // neither the exchange file nor an import carries it.
    EXPECT_EQ(Run({"profile", "bind", "Gaming", "Game One"}).status, CliStatus::Ok);
    EXPECT_EQ(Run({"profile", "bind", "Imported", "Game One"}).status, CliStatus::Ok);
    EXPECT_EQ(Run({"profile", "bind", "Imported", "Gedit"}).status, CliStatus::Ok);
    EXPECT_EQ(Run({"profile", "bind", "Imported", "Ge\ndit"}).status, CliStatus::Usage);
    rows.clear();
    KeyboardDB::Instance().GetProfiles(rows);
    EXPECT_EQ(rows[3].app, L"");
    EXPECT_EQ(rows[4].app, L"Game One\nGedit");
    EXPECT_NE(Run({"profile", "list"}).out.find("Imported\tGame One\tGedit\n"), std::string::npos);
    EXPECT_EQ(Run({"profile", "export", "Imported", "bound.xml"}).status, CliStatus::Ok);
    EXPECT_EQ(ReadAll(scratch.Path() / "bound.xml").find("Gedit"), std::string::npos);
    EXPECT_EQ(Run({"profile", "unbind", "Imported"}).status, CliStatus::Ok);
    rows.clear();
    KeyboardDB::Instance().GetProfiles(rows);
    EXPECT_EQ(rows[4].app, L"");

    std::ofstream(scratch.Path() / "junk.xml") << "\x01\x02 not xml";
    EXPECT_EQ(Run({"profile", "import", "junk.xml"}).status, CliStatus::Failed);
    EXPECT_EQ(Run({"macro", "import", "junk.xml"}).status, CliStatus::Failed);
    rows.clear();
    KeyboardDB::Instance().GetProfiles(rows);
    EXPECT_EQ(rows.size(), 5u);

    const int macro = KeyboardDB::Instance().AddMacro(L"Combo");
    ASSERT_GT(macro, 0);
    EXPECT_EQ(Run({"macro", "list"}).out, std::to_string(macro) + "\tCombo\n");
    EXPECT_EQ(Run({"macro", "list", "--json"}).out,
              "[{\"id\":" + std::to_string(macro) + ",\"name\":\"Combo\"}]\n");
    EXPECT_EQ(Run({"macro", "export", "Combo", "Combo2.xml"}).status, CliStatus::Ok);
    EXPECT_EQ(Run({"macro", "import", "Combo2.xml"}).out, "Combo2\n");
    EXPECT_EQ(Run({"macro", "export", "Nothing", "x.xml"}).status, CliStatus::NotFound);
}

// `light set` sends exactly the bytes of the light page's clicks (the
// effect row, then the brightness slider), and refuses what the effect
// does not offer without writing anything.
TEST_F(CliSessionTest, EffectsGoOutAsThePageSendsThem) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    const std::string breathing = EffectName(kSecondEffect);
    ASSERT_FALSE(breathing.empty());
    const int brightness = std::max(1, session->GetDefinition().brightness_max / 2);

    std::size_t mark = ReadAll(log).size();
    const CliAnswer set =
        Run({"light", "set", breathing, "--brightness", std::to_string(brightness)});
    ASSERT_EQ(set.status, CliStatus::Ok) << set.err;
    ASSERT_TRUE(Settle());
    const std::vector<std::string> byCommand = TransfersOf(ReadAll(log), mark);
    ASSERT_FALSE(byCommand.empty());
    // The effect's selection, as the protocol gives it: effect 2.
    EXPECT_EQ(byCommand.front().rfind("set_feature main 07 f7 01 00 00 02 ", 0), 0u)
        << byCommand.front();

    // Another effect, then the page's own path to the same choice.
    SessionLight& light = session->GetLight();
    light.modes.SelectLightMode(kChosen, 1);
    light.FlushTasks();
    ASSERT_TRUE(Settle());
    mark = ReadAll(log).size();
    light.modes.SelectLightMode(kChosen, kSecondEffect);
    light.modes.SetBrightness(brightness);
    light.FlushTasks();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TransfersOf(ReadAll(log), mark), byCommand);

    // Refusals write nothing.
    mark = ReadAll(log).size();
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"light", "set", "No Such Effect"},
                                               {"light", "set", breathing, "--brightness", "1000"},
                                               {"light", "set", breathing, "--direction", "left"},
                                               {"light", "key", "NoSuchKey", "FF0000"}}) {
        const CliAnswer refused = Run(args);
        EXPECT_NE(refused.status, CliStatus::Ok) << args.back();
        EXPECT_FALSE(refused.err.empty());
    }
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(TransfersOf(ReadAll(log), mark).empty());
    EXPECT_EQ(Run({"light", "set", "No Such Effect"}).status, CliStatus::NotFound);

    // Per-key colours: the per-key effect is chosen and its colour set
    // written; the stored set holds the new colour (0x00BBGGRR).
    mark = ReadAll(log).size();
    const CliAnswer keys = Run({"light", "key", "Esc", "FF8000"});
    ASSERT_EQ(keys.status, CliStatus::Ok) << keys.err;
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(TransfersOf(ReadAll(log), mark).empty());
    std::vector<KeyLightInfo> rows;
    KeyboardDB::Instance().GetKeyLights(kCustomKeyLightMode, rows);
    const auto esc = std::find_if(rows.begin(), rows.end(),
                                  [](const KeyLightInfo& row) { return row.key_code == 0x29; });
    ASSERT_NE(esc, rows.end());
    EXPECT_EQ(esc->key_rgb, 0x0080FF);
    EXPECT_TRUE(session->GetLight().modes.IsPerKeyMode());

    const CliAnswer status = Run({"status", "--json"});
    EXPECT_EQ(status.status, CliStatus::Ok);
    EXPECT_NE(status.out.find("\"connected\":true,\"connection\":\"cable\",\"battery\":null"),
              std::string::npos)
        << status.out;
}

// No copy runs: a session of the command's own, the keyboard connected only
// when the command needs it, its writes ended before it returns.
TEST_F(CliSessionTest, AWindowlessRunConnectsOnlyWhenNeededAndFinishesItsWrites) {
    MakeSession();
    CliCommand use = *ParseCommandLine({"profile", "use", "Profile 2"}, "").command;
    const CliAnswer used = RunWithoutWindow(*session, loop, use);
    EXPECT_EQ(used.status, CliStatus::Ok) << used.err;
    EXPECT_EQ(KeyboardDB::Instance().GetActiveProfile(), 2);
    EXPECT_TRUE(ReadAll(log).empty()) << "a profile switch never opens the keyboard";
    session.reset();
    KeyboardDB::Instance().Close();

    MakeSession();
    const CliCommand set = *ParseCommandLine({"light", "set", "2"}, "").command;
    const CliAnswer written = RunWithoutWindow(*session, loop, set);
    EXPECT_EQ(written.status, CliStatus::Ok) << written.err;
    EXPECT_NE(ReadAll(log).find("set_feature main 07 f7 01 00 00 02 03 00"), std::string::npos);
    session.reset();
    KeyboardDB::Instance().Close();

    // The keyboard unplugged.
    env.Set("QUILLON_SIMULATE", "unplugged");
    MakeSession();
    const CliAnswer status =
        RunWithoutWindow(*session, loop, *ParseCommandLine({"status", "--json"}, "").command);
    EXPECT_EQ(status.status, CliStatus::NoKeyboard);
    EXPECT_NE(status.out.find("\"connected\":false"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("\"profile\":{\"id\":2,"), std::string::npos) << status.out;
    session.reset();
    KeyboardDB::Instance().Close();
    MakeSession();
    const CliAnswer refused = RunWithoutWindow(*session, loop, set);
    EXPECT_EQ(refused.status, CliStatus::NoKeyboard);
    EXPECT_EQ(refused.err, "quillon: no keyboard is connected\n");
}

// The lighting server as the command line switches it: through the
// session's control, as the settings page does; a refusal is reported.
class RecordingServer final : public LightingServerControl {
public:
    bool SetEnabled(bool enabled, std::string& reason) override {
        calls.push_back(enabled);
        if (enabled && refuse) {
            reason = "port 6742 is taken";
            return false;
        }
        on = enabled;
        return true;
    }
    bool IsEnabled() const override { return on; }
    void StartFromSettings() override {}
    void Shutdown() override {}
    std::vector<bool> calls;
    bool on = false;
    bool refuse = false;
};

TEST_F(CliSessionTest, TheServerCommandSwitchesTheSessionsLightingServer) {
    MakeSession(); // no keyboard needed
    const CliAnswer none = Run({"server", "on"});
    EXPECT_EQ(none.status, CliStatus::Failed);
    EXPECT_NE(none.err.find("no lighting server"), std::string::npos) << none.err;

    auto owned = std::make_unique<RecordingServer>();
    RecordingServer& server = *owned;
    session->SetLightingServer(std::move(owned));
    EXPECT_EQ(Run({"server", "on"}).status, CliStatus::Ok);
    EXPECT_TRUE(server.on);
    EXPECT_EQ(Run({"server", "off"}).status, CliStatus::Ok);
    EXPECT_FALSE(server.on);
    server.refuse = true;
    const CliAnswer refused = Run({"server", "on"});
    EXPECT_EQ(refused.status, CliStatus::Failed);
    EXPECT_NE(refused.err.find("port 6742 is taken"), std::string::npos) << refused.err;
    EXPECT_EQ(server.calls, (std::vector<bool>{true, false, true}));
}

} // namespace
} // namespace Quillon
