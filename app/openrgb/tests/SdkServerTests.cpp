// The server on a real socket of 127.0.0.1, with a recording target: every
// packet kind, every malformed case (the client dropped or the packet
// skipped, the server serving on), the client limit, 1000 connections, a
// client that reads nothing, the device list notice and the root refusal.
// The frame coalescer hands on only the newest frame at its period.
#include "app/openrgb/SdkFrames.h"
#include "app/openrgb/SdkServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Quillon {
namespace {

using namespace std::chrono_literals;

// Records every call the server makes. The server calls it from its own threads, so every access
// goes through m_lock, which tests also take directly when they read the public fields.
class RecordingTarget final : public SdkTarget {
public:
    // A null controller stands for no keyboard; the notice test uses it to make the server report
    // zero controllers.
    std::shared_ptr<const Sdk::Controller> GetController() const override {
        std::lock_guard lock(m_lock);
        return controller;
    }
    void OnKeyColours(const std::vector<std::uint32_t>& colours) override {
        std::lock_guard lock(m_lock);
        frames.push_back(colours);
    }
    void OnCustomMode() override {
        std::lock_guard lock(m_lock);
        ++customModes;
    }
    void OnUpdateMode(std::uint32_t index, const Sdk::Mode& mode) override {
        std::lock_guard lock(m_lock);
        modes.emplace_back(index, mode);
    }
    std::vector<std::vector<std::uint32_t>> Frames() {
        std::lock_guard lock(m_lock);
        return frames;
    }
    void SetController(std::shared_ptr<const Sdk::Controller> c) {
        std::lock_guard lock(m_lock);
        controller = std::move(c);
    }

    mutable std::mutex m_lock;
    std::shared_ptr<const Sdk::Controller> controller;
    std::vector<std::vector<std::uint32_t>> frames;
    int customModes = 0;
    std::vector<std::pair<std::uint32_t, Sdk::Mode>> modes;
};

// A three-LED, two-mode description. The server's answers are compared against an encoding of a
// fresh copy, so both must stay identical.
std::shared_ptr<Sdk::Controller> ThreeKeys() {
    auto c = std::make_shared<Sdk::Controller>();
    c->name = "Q400-RGB PT";
    Sdk::Mode wave;
    wave.name = "Wave";
    wave.value = 1;
    wave.flags = Sdk::ModeFlag::kSpeed;
    Sdk::Mode direct;
    direct.name = "Direct";
    c->modes = {wave, direct};
    c->led_names = {"Esc", "F1", "F2"};
    c->led_values = {1, 2, 3};
    c->colours = {0, 0, 0};
    return c;
}

std::vector<std::uint8_t> Le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Builds an LED update body: the optional head (a zone index), a 2-byte count whose high byte is
// always 0 (so at most 255 colours), the colours, and a leading size that counts itself.
// Colours({1}) is 4 + 2 + 4 = 10 bytes; with a zone head it is 14.
std::vector<std::uint8_t> Colours(std::initializer_list<std::uint32_t> colours,
                                  std::vector<std::uint8_t> head = {}) {
    std::vector<std::uint8_t> body = head;
    body.push_back(static_cast<std::uint8_t>(colours.size()));
    body.push_back(0);
    for (std::uint32_t colour : colours) {
        const auto bytes = Le32(colour);
        body.insert(body.end(), bytes.begin(), bytes.end());
    }
    const auto size = Le32(static_cast<std::uint32_t>(body.size() + 4));
    body.insert(body.begin(), size.begin(), size.end());
    return body;
}

// A blocking client socket with a receive timeout.
class TestClient {
public:
    // A failed connect leaves m_connected false. The 2-second receive timeout makes a missing
    // reply fail the read instead of hanging the test.
    explicit TestClient(std::uint16_t port) : m_fd(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = connect(m_fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
        timeval timeout{2, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~TestClient() { close(m_fd); }
    bool IsConnected() const { return m_connected; }
    void SendRaw(const std::vector<std::uint8_t>& bytes) {
        // With MSG_NOSIGNAL, writing to a socket the server has closed returns an error instead of
        // raising SIGPIPE and ending the test process. Partial sends go unchecked.
        [[maybe_unused]] auto sent = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void Send(std::uint32_t id, const std::vector<std::uint8_t>& body = {},
              std::uint32_t device = 0) {
        SendRaw(Sdk::EncodePacket(device, id, body));
    }
    // The next packet's header and body; false on timeout or close.
    bool Receive(Sdk::Header& header, std::vector<std::uint8_t>& body) {
        // Reads exactly one header; a bad header or a short read ends it with false. It then reads
        // exactly header.size body bytes.
        std::vector<std::uint8_t> head(Sdk::kHeaderBytes);
        if (!ReadAll(head) || Sdk::ParseHeader(head, header) != Sdk::HeaderResult::Ok) {
            return false;
        }
        body.resize(header.size);
        return ReadAll(body);
    }
    // The server closed the connection (a read returns end of file).
    bool IsClosedByServer() {
        std::uint8_t byte = 0;
        // recv returns 0 only on an orderly close. A timeout (-1) or a byte of data both give
        // false.
        return recv(m_fd, &byte, 1, 0) == 0;
    }
    // Sends a count request and reads its reply: the server still serves.
    bool Answers(std::uint32_t expected_count = 1) {
        Send(Sdk::kRequestControllerCount);
        Sdk::Header header;
        std::vector<std::uint8_t> body;
        // Skips packets with other ids, such as a device list notice, until the count reply
        // arrives. It gives up when a read times out.
        while (Receive(header, body)) {
            if (header.id == Sdk::kRequestControllerCount) {
                return body == Le32(expected_count);
            }
        }
        return false;
    }
    int Fd() const { return m_fd; }

private:
    // recv may return fewer bytes than asked, so it loops. Zero (close) or a negative result
    // (timeout or error) ends it with false.
    bool ReadAll(std::vector<std::uint8_t>& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t got = recv(m_fd, bytes.data() + at, bytes.size() - at, 0);
            if (got <= 0) {
                return false;
            }
            at += static_cast<std::size_t>(got);
        }
        return true;
    }

    int m_fd;
    bool m_connected = false;
};

// Lets Start proceed even when the tests themselves run as root; a check that returns true makes
// Start fail with an error that mentions root.
bool NotRoot() {
    return false;
}

// Polls every 5 ms for up to 5 seconds, then checks once more, so a condition that turns true
// right at the deadline still counts.
template <class Check> bool Eventually(Check check) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return check();
}

class SdkServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, which GetPort reports to the clients.
    void SetUp() override {
        SdkServer::SetRootCheckForTests(NotRoot);
        target.SetController(ThreeKeys());
        std::string error;
        ASSERT_TRUE(server.Start("127.0.0.1", 0, error)) << error;
    }
    void TearDown() override {
        server.Stop();
        // Clears the check that SetUp installed, so later tests do not inherit it.
        SdkServer::SetRootCheckForTests(nullptr);
    }

    RecordingTarget target;
    // Declared after target, so it is destroyed first and never calls a target that is gone.
    SdkServer server{target};
};

TEST_F(SdkServerTest, NegotiatesAndDescribesTheController) {
    TestClient client(server.GetPort());
    ASSERT_TRUE(client.IsConnected());
    Sdk::Header header;
    std::vector<std::uint8_t> body;

    // The request asks for version 5; the reply is the server's highest version.
    client.Send(Sdk::kRequestProtocolVersion, Le32(5));
    ASSERT_TRUE(client.Receive(header, body));
    EXPECT_EQ(header.id, Sdk::kRequestProtocolVersion);
    EXPECT_EQ(body, Le32(Sdk::kHighestVersion));
    // Setting the client name gets no reply. The count request that follows shows the server still
    // serves and lists one controller.
    client.Send(Sdk::kSetClientName, {'n', 'o', 'd', 'e', 0});

    EXPECT_TRUE(client.Answers(1));
    for (std::uint32_t version : {0u, 3u, 4u, 9u}) {
        // An empty body is read as version 0. Version 9 is answered with the version 4 layout.
        client.Send(Sdk::kRequestControllerData,
                    version == 0 ? std::vector<std::uint8_t>{} : Le32(version));
        ASSERT_TRUE(client.Receive(header, body));
        EXPECT_EQ(header.id, Sdk::kRequestControllerData);
        EXPECT_EQ(body, Sdk::EncodeController(*ThreeKeys(), std::min(version, 4u))) << version;
    }
    for (std::uint32_t list : {Sdk::kRequestProfileList, Sdk::kRequestPluginList}) {
        client.Send(list);
        ASSERT_TRUE(client.Receive(header, body));
        EXPECT_EQ(header.id, list);
        // Each list reply is a size field of 6, which counts itself, followed by two zero bytes.
        EXPECT_EQ(body, (std::vector<std::uint8_t>{6, 0, 0, 0, 0, 0}));
    }
}

TEST_F(SdkServerTest, EveryControllerCallReachesTheTarget) {
    TestClient client(server.GetPort());
    // Negotiates version 3, so the mode bodies below, encoded for version 3, are read with the
    // same layout.
    client.Send(Sdk::kRequestProtocolVersion, Le32(3));
    Sdk::Header header;
    std::vector<std::uint8_t> body;
    ASSERT_TRUE(client.Receive(header, body));

    // Four colours for three LEDs: the fourth is dropped.
    client.Send(Sdk::kUpdateLeds, Colours({0x0000FF, 0x00FF00, 0xFF0000, 0x123456}));
    // Zone 0 with a single colour changes only the first LED.
    client.Send(Sdk::kUpdateZoneLeds, Colours({0x111111}, Le32(0)));
    // Index 2, the third LED, gets 0x222222.
    client.Send(Sdk::kUpdateSingleLed, [] {
        auto b = Le32(2);
        const auto c = Le32(0x222222);
        b.insert(b.end(), c.begin(), c.end());
        return b;
    }());
    // Resizing zone 0 to 50 records no frame; exactly three frames are expected below.
    client.Send(Sdk::kResizeZone, [] {
        auto b = Le32(0);
        const auto c = Le32(50);
        b.insert(b.end(), c.begin(), c.end());
        return b;
    }());
    client.Send(Sdk::kSetCustomMode);
    Sdk::Mode wave = ThreeKeys()->modes[0];
    wave.speed = 2;
    client.Send(Sdk::kUpdateMode, Sdk::EncodeUpdateMode({0, wave}, 3));
    // Saving a mode reaches OnUpdateMode as well, as the second entry, with index 1.
    client.Send(Sdk::kSaveMode, Sdk::EncodeUpdateMode({1, ThreeKeys()->modes[1]}, 3));
    // The count reply follows the earlier packets. The test relies on its arrival meaning that all
    // of them were handled, so the records below are complete.
    ASSERT_TRUE(client.Answers());

    // Colours beyond the three LEDs are left out; later updates change
    // only their own LEDs.
    using Frame = std::vector<std::uint32_t>;
    EXPECT_EQ(target.Frames(), (std::vector<Frame>{{0x0000FF, 0x00FF00, 0xFF0000},
                                                   {0x111111, 0x00FF00, 0xFF0000},
                                                   {0x111111, 0x00FF00, 0x222222}}));
    // Holds the target's lock until the test ends while it reads the fields directly.
    std::lock_guard lock(target.m_lock);
    EXPECT_EQ(target.customModes, 1);
    ASSERT_EQ(target.modes.size(), 2u);
    EXPECT_EQ(target.modes[0].first, 0u);
    EXPECT_EQ(target.modes[0].second.speed, 2u);
    EXPECT_EQ(target.modes[1].first, 1u);
}

// Packets that cannot be read drop their client; packets that can be read
// but make no sense are skipped. Either way nothing reaches the keyboard
// and the server goes on serving.
TEST_F(SdkServerTest, MalformedPacketsDropTheClientOrAreSkipped) {
    // Builds a bare 16-byte header with no body: magic, device 0, id and size.
    const auto header_of = [](std::uint32_t id, std::uint32_t size, const char* magic = "ORGB") {
        std::vector<std::uint8_t> bytes(magic, magic + 4);
        for (std::uint32_t field : {0u, id, size}) {
            const auto le = Le32(field);
            bytes.insert(bytes.end(), le.begin(), le.end());
        }
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool dropped;
    };
    // Header-level faults drop the client (dropped true). Bodies that are read but make no sense
    // are skipped, and the server answers the next request.
    const Case cases[] = {
        {"wrong magic", header_of(Sdk::kRequestControllerCount, 0, "ORGC"), true},
        {"claims 4 GB", header_of(Sdk::kUpdateLeds, 0xFFFFFFFF), true},
        {"one byte past the limit", header_of(Sdk::kUpdateLeds, Sdk::kMaxBodyBytes + 1), true},
        {"unknown packet id", Sdk::EncodePacket(0, 4242, std::vector<std::uint8_t>(9, 7)), false},
        {"device index out of range", Sdk::EncodePacket(1, Sdk::kUpdateLeds, Colours({1, 2, 3})),
         false},
        {"controller data for device 7", Sdk::EncodePacket(7, Sdk::kRequestControllerData, {}),
         false},
        {"zero-LED update", Sdk::EncodePacket(0, Sdk::kUpdateLeds, Colours({})), false},
        {"count past the body",
         Sdk::EncodePacket(0, Sdk::kUpdateLeds,
                           std::vector<std::uint8_t>{10, 0, 0, 0, 9, 0, 1, 2, 3, 4}),
         false},
        {"zone 1 of one", Sdk::EncodePacket(0, Sdk::kUpdateZoneLeds, Colours({1}, Le32(1))), false},
        {"single LED 3 of three",
         Sdk::EncodePacket(0, Sdk::kUpdateSingleLed,
                           std::vector<std::uint8_t>{3, 0, 0, 0, 1, 1, 1, 0}),
         false},
        {"mode 2 of two",
         Sdk::EncodePacket(0, Sdk::kUpdateMode,
                           Sdk::EncodeUpdateMode({2, ThreeKeys()->modes[0]}, 0)),
         false},
        {"truncated mode",
         Sdk::EncodePacket(0, Sdk::kUpdateMode, std::vector<std::uint8_t>{12, 0, 0, 0, 0, 0}),
         false},
    };
    for (const Case& c : cases) {
        TestClient client(server.GetPort());
        ASSERT_TRUE(client.IsConnected());
        client.SendRaw(c.bytes);
        if (c.dropped) {
            EXPECT_TRUE(client.IsClosedByServer()) << c.what;
        } else {
            EXPECT_TRUE(client.Answers()) << c.what;
        }
        // A new client after each case shows the server still accepts connections and answers.
        TestClient next(server.GetPort());
        EXPECT_TRUE(next.Answers()) << "after " << c.what;
    }
    EXPECT_TRUE(target.Frames().empty());
    EXPECT_TRUE(target.modes.empty());
}

TEST_F(SdkServerTest, AHeaderInPiecesIsReadWhenWhole) {
    TestClient client(server.GetPort());
    const auto packet = Sdk::EncodePacket(0, Sdk::kUpdateLeds, Colours({5, 6, 7}));
    // A 16-byte header plus an 18-byte body (4 + 2 + 3×4) goes out in 7-byte pieces with pauses,
    // so the header arrives split across reads. The packet must still count as one frame.
    for (std::size_t at = 0; at < packet.size(); at += 7) {
        client.SendRaw({packet.begin() + static_cast<long>(at),
                        packet.begin() + static_cast<long>(std::min(at + 7, packet.size()))});
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(client.Answers());
    EXPECT_EQ(target.Frames().size(), 1u);
}

TEST_F(SdkServerTest, ServesEightClientsAndOutlivesAThousandConnections) {
    std::vector<std::unique_ptr<TestClient>> clients;
    // Each client up to kMaxClients must be served; the test name says eight.
    for (std::size_t i = 0; i < SdkServer::kMaxClients; ++i) {
        clients.push_back(std::make_unique<TestClient>(server.GetPort()));
        ASSERT_TRUE(clients.back()->Answers());
    }
    // The connection over the limit is accepted, then closed.
    TestClient ninth(server.GetPort());
    EXPECT_TRUE(ninth.IsClosedByServer());
    clients.clear();
    // The server notices the closed sockets asynchronously, so the count is polled.
    EXPECT_TRUE(Eventually([&] { return server.GetClientCount() == 0; }));

    // Each client closes at the end of its iteration; every other one sends a request first. The
    // server must release both kinds.
    for (int i = 0; i < 1000; ++i) {
        TestClient passing(server.GetPort());
        ASSERT_TRUE(passing.IsConnected()) << i;
        if (i % 2 == 0) {
            passing.Send(Sdk::kRequestProtocolVersion, Le32(4));
        }
    }
    EXPECT_TRUE(Eventually([&] { return server.GetClientCount() == 0; }));
    TestClient last(server.GetPort());
    EXPECT_TRUE(last.Answers());
}

TEST_F(SdkServerTest, AClientThatReadsNothingIsDroppedNotWaitedFor) {
    TestClient silent(server.GetPort());
    // A small receive buffer fills quickly, so the server's replies to this client back up.
    int small = 4096;
    setsockopt(silent.Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // Each request asks for a full description. A hundred go out per round, and none of the
    // replies are read.
    const auto request = Sdk::EncodePacket(0, Sdk::kRequestControllerData, Le32(4));
    std::vector<std::uint8_t> many;
    for (int i = 0; i < 100; ++i) {
        many.insert(many.end(), request.begin(), request.end());
    }
    TestClient other(server.GetPort());
    bool dropped = false;
    for (int round = 0; round < 400 && !dropped; ++round) {
        silent.SendRaw(many);
        // The other client is answered in every round: a client that never reads does not stall
        // the rest.
        ASSERT_TRUE(other.Answers()) << "round " << round;
        // A zero timeout makes poll only report, without waiting. POLLRDHUP, POLLHUP or POLLERR
        // means the server has hung up on the silent client.
        pollfd p{silent.Fd(), POLLRDHUP, 0};
        dropped = poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    }
    EXPECT_TRUE(dropped);
}

// The notice goes to every client that speaks protocol 1 or later; one of
// protocol 0 (it never asked for a version) does not know the packet.
TEST_F(SdkServerTest, DeviceListNoticesReachEveryClientThatKnowsThem) {
    TestClient a(server.GetPort());
    TestClient b(server.GetPort());
    TestClient old(server.GetPort());
    for (TestClient* client : {&a, &b}) {
        client->Send(Sdk::kRequestProtocolVersion, Le32(1));
        ASSERT_TRUE(client->Answers());
    }
    ASSERT_TRUE(old.Answers());
    // With no controller the count becomes 0, and device 0 no longer exists.
    target.SetController(nullptr);
    server.NotifyDeviceListUpdated();
    for (TestClient* client : {&a, &b}) {
        Sdk::Header header;
        std::vector<std::uint8_t> body;
        ASSERT_TRUE(client->Receive(header, body));
        EXPECT_EQ(header.id, Sdk::kDeviceListUpdated);
        EXPECT_TRUE(body.empty());
        // Without a keyboard no controller is listed or served.
        EXPECT_TRUE(client->Answers(0));
    }
    old.Send(Sdk::kRequestControllerCount);
    Sdk::Header header;
    std::vector<std::uint8_t> body;
    ASSERT_TRUE(old.Receive(header, body));
    // The protocol 0 client got no notice, so the first packet it reads is the count reply.
    EXPECT_EQ(header.id, Sdk::kRequestControllerCount) << "no notice came first";
    // Device 0 is gone, so this update is skipped and no frame is recorded.
    a.Send(Sdk::kUpdateLeds, Colours({1}));
    EXPECT_TRUE(a.Answers(0));
    EXPECT_TRUE(target.Frames().empty());
}

TEST(SdkServer, RefusesToRunAsRootAndBadAddresses) {
    RecordingTarget target;
    SdkServer server(target);
    std::string error;
    SdkServer::SetRootCheckForTests([] { return true; });
    EXPECT_FALSE(server.Start("127.0.0.1", 0, error));
    EXPECT_NE(error.find("root"), std::string::npos);
    SdkServer::SetRootCheckForTests(NotRoot);
    EXPECT_FALSE(server.Start("localhost:1", 0, error));
    EXPECT_FALSE(server.IsRunning());
    ASSERT_TRUE(server.Start("127.0.0.1", 0, error)) << error;
    SdkServer second(target);
    EXPECT_FALSE(second.Start("127.0.0.1", server.GetPort(), error)) << "the port is taken";
    SdkServer::SetRootCheckForTests(nullptr);
}

TEST(SdkFrames, AStreamFasterThanThePeriodSendsOnlyTheNewestFrames) {
    std::mutex lock;
    std::vector<SdkFrames::Frame> sent;
    std::vector<std::chrono::steady_clock::time_point> times;
    constexpr auto kPeriod = 40ms;
    SdkFrames frames(
        [&](const SdkFrames::Frame& frame) {
            std::lock_guard guard(lock);
            sent.push_back(frame);
            times.push_back(std::chrono::steady_clock::now());
        },
        kPeriod);
    // Submits 200 frames about 1 ms apart, far faster than one per 40 ms. Each frame holds its own
    // number, so the last one is {200}.
    for (std::uint32_t i = 1; i <= 200; ++i) {
        frames.Submit({i});
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard guard(lock);
        return !sent.empty() && sent.back() == SdkFrames::Frame{200};
    }));
    std::lock_guard guard(lock);
    // About 0.2 to 0.3 s of frames at one per 40 ms allows only a handful of sends; 20 is a loose
    // bound.
    EXPECT_LT(sent.size(), 20u) << "200 frames in about 0.3 s at one per 40 ms";
    for (std::size_t i = 1; i < times.size(); ++i) {
        // The 2 ms of slack absorbs timer jitter between consecutive sends.
        EXPECT_GE(times[i] - times[i - 1], kPeriod - 2ms);
    }
    // Each submitted frame is counted once, either as sent or as coalesced.
    EXPECT_EQ(frames.GetSentCount() + frames.GetCoalescedCount(), 200u);
}

} // namespace
} // namespace Quillon
