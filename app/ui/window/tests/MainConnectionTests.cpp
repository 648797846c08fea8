// The main window with the simulated Q400 attached: the first connection
// shows the keyboard and its connection mode, unplugging and replugging
// through the control pipe update the home page, and a confirmed factory
// reset reaches the keyboard in its connection mode. The simulator's log
// is the oracle for what the keyboard received.
#include "app/base/UITextIds.h"
#include "app/device/DeviceConnection.h"
#include "app/ui/testing/MainWindowRig.h"
#include "app/ui/window/MainRoutes.h"
#include "toolkit/core/MDialog.h"
#include "toolkit/device/CDeviceCtrl.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace Quillon::Testing {
namespace {

using namespace std::chrono_literals;

constexpr int kDisconnectedText = 61;

class ConnectedWindowTest : public MainWindowTest {
protected:
    bool StartsUnplugged() const override { return false; }
    void Start(const std::string& mode) {
        log = scratch.Path() / "q400.log";
        pipe = scratch.Path() / "control";
        env.Set("QUILLON_SIM_LOG", log.string());
        env.Set("QUILLON_SIM_CONTROL", pipe.string());
        StartWindow(mode);
    }
    bool Heading(int text) {
        return PumpUntil([&] { return TitleOf(Control(55)) == LoadUIText(text); });
    }
    void Send(const std::string& command) {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << "no control pipe";
        const std::string line = command + "\n";
        ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        ::close(fd);
    }
    std::string Log() const {
        std::ifstream in(log);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    VellumUI::DeviceEntry Q400() {
        auto* list = dynamic_cast<VellumUI::CDeviceCtrl*>(Control(56));
        for (const auto& entry : list ? list->GetDevices() : std::vector<VellumUI::DeviceEntry>{}) {
            if (entry.type == DeviceConnection::kCommandDeviceType) {
                return entry;
            }
        }
        return {};
    }

    QuillonTesting::TempDir scratch;
    std::filesystem::path log;
    std::filesystem::path pipe;
};

TEST_F(ConnectedWindowTest, ShowsTheKeyboardAndFollowsUnplugAndReplug) {
    Start("wired");
    ASSERT_TRUE(Heading(kTextConnected));
    EXPECT_TRUE(PumpUntil([&] { return Q400().state == VellumUI::CDeviceCtrl::kConnected; }));
    EXPECT_EQ(Q400().mode, 0);
    // A cable connection opens the key page with the tab bar.
    EXPECT_TRUE(PumpUntil([&] { return Control(kKeyPage)->IsVisible(); }));
    EXPECT_TRUE(Control(49)->IsVisible());

    Send("detach");
    ASSERT_TRUE(Heading(kDisconnectedText));
    EXPECT_TRUE(Control(kHomePage)->IsVisible());
    EXPECT_FALSE(Control(49)->IsVisible());
    EXPECT_NE(Q400().state, VellumUI::CDeviceCtrl::kConnected);

    Send("attach wireless");
    ASSERT_TRUE(Heading(kTextConnected));
    EXPECT_TRUE(PumpUntil([&] { return Q400().mode == 1; }));
}

// The keyboard reports no battery level: no connection shows one, nor the
// screen without a keyboard.
TEST_F(ConnectedWindowTest, TheBatteryShowsNoLevelTheKeyboardDidNotReport) {
    constexpr unsigned kBattery = 46;
    Start("wireless");
    ASSERT_TRUE(Heading(kTextConnected));
    EXPECT_FALSE(Control(kBattery)->IsVisible()) << "wireless";
    Send("detach");
    ASSERT_TRUE(Heading(kDisconnectedText));
    EXPECT_FALSE(Control(kBattery)->IsVisible()) << "no keyboard";
    Send("attach wired");
    ASSERT_TRUE(Heading(kTextConnected));
    EXPECT_FALSE(Control(kBattery)->IsVisible()) << "cable";
}

// Confirming the question sends the reset of the connection mode; the busy
// dialog closes when the keyboard has it.
TEST_F(ConnectedWindowTest, FactoryResetReachesTheKeyboardInEachMode) {
    struct Case {
        const char* mode;
        const char* report;
    };
    const Case cases[] = {
        {"wired", "set_feature main 07 f0 aa 00 00 00 00 00"},
        {"wireless", "aa aa aa aa aa aa 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Start(c.mode);
        ASSERT_TRUE(Heading(kTextConnected));
        ASSERT_EQ(Log().find(c.report), std::string::npos);
        // Answers the question with its first button once it is shown.
        dlg->PostToUi([] {
            auto* platform = VellumUI::Platform::Current();
            const auto box = platform->FindWindow(L"VellumClient", L"MessageBox");
            platform->PostMessage(box, VellumUI::WM_USERCLOSE, VellumUI::IDOK, 0);
        });
        EXPECT_EQ(dlg->OnMessage(249, kClick, 0, 0), 1);
        EXPECT_NE(Log().find(c.report), std::string::npos) << Log();
        StopWindow();
    }
}

// Runs `action` once, `delay` after it was made, from inside whatever
// modal loop runs then.
class LateAction : public VellumUI::MDialog {
public:
    LateAction(std::chrono::milliseconds delay, std::function<void()> action)
        : m_action(std::move(action)) {
        Create(VellumUI::kNoWindow, L"LateAction", 0, 0, {0, 0, 10, 10});
        SetTimer(1, static_cast<unsigned>(delay.count()));
    }
    ~LateAction() override { DestroyWindow(); }
    VellumUI::LRESULT OnTimer(VellumUI::WPARAM) override {
        KillTimer(1);
        if (m_action) {
            m_action();
        }
        return 0;
    }

private:
    std::function<void()> m_action;
};

// With the keyboard unplugged the keyboard's reset cannot be sent: the
// question is answered and the window is usable again at once, with no busy
// dialog left open for ever.
TEST_F(ConnectedWindowTest, FactoryResetWithoutTheKeyboardLeavesNoBusyDialogOpen) {
    Start("wired");
    ASSERT_TRUE(Heading(kTextConnected));
    Send("detach");
    ASSERT_TRUE(Heading(kDisconnectedText));
    dlg->PostToUi([] {
        auto* platform = VellumUI::Platform::Current();
        const auto box = platform->FindWindow(L"VellumClient", L"MessageBox");
        platform->PostMessage(box, VellumUI::WM_USERCLOSE, VellumUI::IDOK, 0);
    });
    bool stuck = false;
    LateAction rescue(3s, [&] {
        stuck = true;
        dlg->CloseWaitDialog();
    });
    EXPECT_EQ(dlg->OnMessage(249, kClick, 0, 0), 1);
    EXPECT_FALSE(stuck) << "the busy dialog stayed open";
}

} // namespace
} // namespace Quillon::Testing
