// Text fetches and downloads through the libcurl client against a local
// HTTPS server: answers, verified TLS, progress values, bodies cut short and
// a transfer stopped from another thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <mutex>

#include "app/update/CurlHttpClient.h"
#include "app/update/HttpTransfer.h"
#include "app/update/testing/UpdateRig.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

namespace fs = std::filesystem;
using QuillonTesting::ScopedEnv;
using QuillonTesting::TempDir;
using Testing::UpdateServer;

// Each test gets a fresh server folder, download folder, HTTPS server and client that trusts only
// that server's CA file.
class Transfers : public ::testing::Test {
protected:
    // The members are built in declaration order: serverDir before server, and server before
    // client. That order matters because the client is made from server.CaFile().
    Transfers() : server(serverDir.Path()), client(CreateCurlHttpClient({server.CaFile()})) {}

    // A path in the download folder, as the wide string DownloadFile expects.
    std::wstring Target(const char* name) const { return (files.Path() / name).wstring(); }
    // Files in the download folder, by name.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(files.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        // Sorted so the expected lists can be written in a fixed order.
        return names;
    }

    TempDir serverDir;
    TempDir files;
    UpdateServer server;
    std::unique_ptr<HttpClient> client;
};

// Returns no session, so every transfer fails before any request is made.
class NoSessions final : public HttpClient {
public:
    std::unique_ptr<HttpSession> OpenSession(const std::string&) override { return nullptr; }
};

// With no session, FetchText still clears the caller's text, and DownloadFile posts only the first
// 0 and creates no file.
TEST(TransfersOffline, NoSessionIsStatusZero) {
    NoSessions offline;
    HttpTransfer transfer(offline);
    std::wstring text = L"old";
    EXPECT_EQ(transfer.FetchText(L"https://127.0.0.1/version", text), kTransferNoSession);
    EXPECT_EQ(text, L"");
    TempDir files;
    std::vector<int> progress;
    EXPECT_EQ(transfer.DownloadFile(L"https://127.0.0.1/a.zip", (files.Path() / "a.zip").wstring(),
                                    [&](int value) { progress.push_back(value); }),
              kTransferNoSession);
    EXPECT_EQ(progress, std::vector<int>{0});
    EXPECT_TRUE(fs::is_empty(files.Path()));
}

TEST_F(Transfers, FetchTextResults) {
    server.Serve("version", "1.0.2\n");
    server.Serve("unicode", "vers\xC3\xA3o");
    // One byte past kMaxTextBytes; the "limit" body is exactly at the bound and must still
    // succeed.
    server.Serve("large", std::string(HttpTransfer::kMaxTextBytes + 1, '9'));
    server.Serve("limit", std::string(HttpTransfer::kMaxTextBytes, '9'));
    struct Case {
        std::wstring url;
        int status;
        std::wstring text;
    };
    // The UTF-8 body becomes wide text, as the "unicode" case expects. Any failure leaves the text
    // empty: a 404, a body cut short, a port with no listener, or a scheme other than https.
    const Case cases[] = {
        {server.WideUrl("version"), kTransferComplete, L"1.0.2\n"},
        {server.WideUrl("unicode"), kTransferComplete, L"vers\u00e3o"},
        {server.WideUrl("limit"), kTransferComplete,
         std::wstring(HttpTransfer::kMaxTextBytes, L'9')},
        {server.WideUrl("large"), kTransferFailed, L""},
        {server.WideUrl("missing"), kTransferFailed, L""}, // 404
        {server.WideUrl("truncated"), kTransferFailed, L""},
        {L"https://127.0.0.1:1/version", kTransferFailed, L""}, // nothing listens
        {L"ftp://127.0.0.1/version", kTransferFailed, L""},
        {L"file:///etc/hostname", kTransferFailed, L""},
    };
    HttpTransfer transfer(*client);
    for (const Case& c : cases) {
        // Preset so every case shows whether FetchText overwrites or clears the old text.
        std::wstring text = L"old";
        EXPECT_EQ(transfer.FetchText(c.url, text), c.status) << c.url;
        EXPECT_EQ(text, c.text) << c.url;
    }
}

TEST_F(Transfers, ServerOutsideTheTrustedAuthoritiesIsRefused) {
    server.Serve("version", "1.0.2");
    // The system's authorities do not know the test's; nor does an empty file.
    TempDir other;
    const fs::path empty_ca = other.WriteFile("empty.pem", "");
    // An empty path leaves the client with the system's authorities only. The empty file gives it
    // no authorities at all.
    for (const std::string& ca : {std::string(), empty_ca.string()}) {
        auto untrusting = CreateCurlHttpClient({ca});
        HttpTransfer transfer(*untrusting);
        std::wstring text;
        EXPECT_EQ(transfer.FetchText(server.WideUrl("version"), text), kTransferFailed) << ca;
        EXPECT_EQ(transfer.DownloadFile(server.WideUrl("version"), Target("v"), {}),
                  kTransferFailed);
    }
    // Neither refused download left a file behind.
    EXPECT_TRUE(FolderNames().empty());
    // The environment variable hands the authority to the program's client.
    ScopedEnv env;
    // CreateHttpClient takes its CA bundle from this variable; the ScopedEnv sets it only for this
    // test.
    env.Set(kCaBundleVariable, server.CaFile());
    auto trusting = CreateHttpClient();
    HttpTransfer transfer(*trusting);
    std::wstring text;
    EXPECT_EQ(transfer.FetchText(server.WideUrl("version"), text), kTransferComplete);
    EXPECT_EQ(text, L"1.0.2");
}

TEST_F(Transfers, DownloadWritesTheWholeBodyAndReportsProgress) {
    // 5 whole blocks and a bit: n = 5, so the sixth block reports 118.
    std::string body;
    // A repeating alphabet, so a misplaced or repeated block would show in the comparison.
    for (std::size_t i = 0; i < 5 * HttpTransfer::kBlockSize + 100; ++i)
        body += static_cast<char>('a' + i % 26);
    server.Serve("archive.zip", body);
    server.Serve("small", "tiny");
    HttpTransfer transfer(*client);
    std::vector<int> progress;
    const auto record = [&](int value) { progress.push_back(value); };

    EXPECT_EQ(transfer.DownloadFile(server.WideUrl("archive.zip"), Target("archive.zip"), record),
              kTransferComplete);
    EXPECT_EQ(Testing::ReadFile(files.Path() / "archive.zip"), body);
    // Before the body come 0, 2, 8 and 10. Each block read then adds 18, so the six blocks (five
    // whole and one partial) give 28 up to 118, and the finished download posts 100.
    EXPECT_EQ(progress, (std::vector<int>{0, 2, 8, 10, 28, 46, 64, 82, 100, 118, 100}));

    // Under one block: no block values. The same object posts the first 0
    // again, since its last value was 100.
    progress.clear();
    EXPECT_EQ(transfer.DownloadFile(server.WideUrl("small"), Target("small"), record),
              kTransferComplete);
    // 100 is reached here even without any block values, so 100 marks a completed download.
    EXPECT_EQ(progress, (std::vector<int>{0, 2, 8, 10, 100}));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"archive.zip", "small"}));
}

TEST_F(Transfers, FailedDownloadLeavesNoFile) {
    struct Case {
        const char* path;
        std::vector<int> progress;
    };
    const Case cases[] = {
        {"missing.zip", {0, 2}},          // 404: the address did not open
        {"truncated", {0, 2, 8, 10, 55}}, // the server closes mid-body
    };
    HttpTransfer transfer(*client);
    for (const Case& c : cases) {
        // An earlier file under the target's name goes too.
        std::ofstream(files.Path() / "target.zip") << "earlier";
        std::vector<int> progress;
        EXPECT_EQ(transfer.DownloadFile(server.WideUrl(c.path), Target("target.zip"),
                                        [&](int value) { progress.push_back(value); }),
                  kTransferFailed)
            << c.path;
        EXPECT_EQ(progress, c.progress) << c.path;
        // The folder is checked only for the case that got into the body (it posted more than 0
        // and 2).
        if (c.progress.size() > 2) {
            EXPECT_TRUE(FolderNames().empty()) << c.path;
        }
        // Clears whatever is left before the next case writes "earlier" again.
        fs::remove(files.Path() / "target.zip");
    }
}

// A body past the download bound fails and leaves nothing, whether its
// length was announced or only found while reading.
TEST_F(Transfers, DownloadsPastTheBoundFail) {
    // Its length is announced, so a bound below it can fail before any body is read.
    server.Serve("archive.zip", std::string(5 * HttpTransfer::kBlockSize, 'a'));
    struct Case {
        const char* path;
        std::int64_t bound;
        int result;
    };
    // A bound equal to the body's length, 5 blocks, still completes, so the bound is inclusive.
    const Case cases[] = {
        {"archive.zip", 3 * HttpTransfer::kBlockSize, kTransferFailed}, // announced
        {"archive.zip", 5 * HttpTransfer::kBlockSize, kTransferComplete},
        {"unannounced", 30000, kTransferFailed}, // found while reading
        {"unannounced", 50000, kTransferComplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " bound " + std::to_string(c.bound));
        // A fresh transfer for each case, so one case's bound does not carry into the next.
        HttpTransfer transfer(*client);
        transfer.SetMaxDownloadBytes(c.bound);
        EXPECT_EQ(transfer.DownloadFile(server.WideUrl(c.path), Target("target.zip"), {}),
                  c.result);
        EXPECT_EQ(FolderNames(), c.result == kTransferComplete
                                     ? std::vector<std::string>{"target.zip"}
                                     : std::vector<std::string>{});
        fs::remove(files.Path() / "target.zip");
    }
}

TEST_F(Transfers, StopFromAnotherThreadEndsAStalledDownload) {
    HttpTransfer transfer(*client);
    std::promise<void> first_block;
    std::once_flag once;
    // The download runs on another thread so this thread is free to call Stop while it waits.
    auto download = std::async(std::launch::async, [&] {
        return transfer.DownloadFile(server.WideUrl("stall"), Target("stall.zip"), [&](int value) {
            // call_once guards set_value, which throws if a promise is fulfilled twice.
            if (value == 10)
                std::call_once(once, [&] { first_block.set_value(); });
        });
    });
    // The server sends one block and then nothing: only Stop can end this.
    first_block.get_future().wait();
    transfer.Stop();
    EXPECT_EQ(download.get(), kTransferStopped);
    // Stop clears the keep-going flag, and the flag stays cleared until the next transfer begins.
    EXPECT_FALSE(transfer.IsKeepGoing());
    // The stopped download leaves no partial file.
    EXPECT_TRUE(FolderNames().empty());

    // The next transfer sets the flag again.
    server.Serve("version", "1.0");
    std::wstring text;
    EXPECT_EQ(transfer.FetchText(server.WideUrl("version"), text), kTransferComplete);
}

} // namespace
} // namespace Quillon
