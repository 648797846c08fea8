// The configuration page's lighting server box, with the program's lighting
// server attached as the program attaches it: ticking it opens the port and
// stores the choice, unticking closes it; where the server cannot start
// (run as root) the box falls back to unticked and nothing listens.
#include "app/base/AppSettings.h"
#include "app/openrgb/SdkServer.h"
#include "app/openrgb/SdkService.h"
#include "app/ui/layout/ConfigPageIds.h"
#include "app/ui/testing/MainWindowRig.h"
#include "app/ui/window/MainRoutes.h"
#include "program/services/Services.h"
#include "toolkit/controls/CCheckButton.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Quillon::Testing {
namespace {

// A port nothing listens on now.
std::uint16_t FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
    socklen_t length = sizeof where;
    getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length);
    close(fd);
    return ntohs(where.sin_port);
}

bool Listens(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    close(fd);
    return connected;
}

class LightingServerBoxTest : public MainWindowTest {
protected:
    bool StartsUnplugged() const override { return false; }
    void SetUp() override {
        MainWindowTest::SetUp();
        ReadAppSetting(kSettingSdkServer); // makes settings.ini
        port = FreeLoopbackPort();
        WriteAppSetting(kSettingSdkPort, std::to_wstring(port));
        env.Set("QUILLON_SIMULATE", "unplugged");
        // As the program does: the session gets its server before the window.
        session = std::make_unique<KeyboardSession>(
            CreateSessionServices(std::filesystem::path(Common::WideToUtf8(GetProgramFolder())),
                                  std::filesystem::path(Common::WideToUtf8(GetDataFolder()))),
            WindowSystemPoster());
        AttachLightingServer(*session);
        dlg = std::make_unique<KeyboardDlg>(*session);
        ASSERT_TRUE(dlg->CreateMainWindow());
        dlg->ShowWindow(VellumUI::SW_SHOW);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        SdkServer::SetRootCheckForTests(nullptr);
    }
    VellumUI::CCheckButton& Box() {
        return *dynamic_cast<VellumUI::CCheckButton*>(Control(ConfigPageId::kLightingServer));
    }
    void Tick(bool on) {
        Box().SetCheck(on);
        EXPECT_EQ(dlg->OnMessage(ConfigPageId::kLightingServer, kClick, 0, 0), 1);
    }

    std::uint16_t port = 0;
};

TEST_F(LightingServerBoxTest, TickingServesAndStoresTheChoice) {
    SdkServer::SetRootCheckForTests([] { return false; });
    ASSERT_TRUE(Box().IsVisible()) << "shown: the program has a lighting server";
    EXPECT_FALSE(Box().GetCheck()) << "off by default";
    EXPECT_FALSE(Listens(port));

    Tick(true);
    EXPECT_TRUE(Box().GetCheck());
    EXPECT_TRUE(Listens(port));
    EXPECT_EQ(ReadAppSetting(kSettingSdkServer), 1);

    Tick(false);
    EXPECT_FALSE(Listens(port));
    EXPECT_EQ(ReadAppSetting(kSettingSdkServer), 0);
}

TEST_F(LightingServerBoxTest, AsRootTheBoxFallsBackAndNothingListens) {
    SdkServer::SetRootCheckForTests([] { return true; });
    Tick(true);
    EXPECT_FALSE(Box().GetCheck());
    EXPECT_FALSE(Listens(port));
    EXPECT_EQ(ReadAppSetting(kSettingSdkServer), 0);
}

} // namespace
} // namespace Quillon::Testing
