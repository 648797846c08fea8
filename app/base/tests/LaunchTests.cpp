/*
 * Tests for the launch helpers. IsOpenableUrl accepts the http, https and file addresses in the
 * table and refuses option-like words, other schemes, embedded newlines and the empty string.
 * StartProgram must hand each argument to the program unchanged and must start it with no signals
 * blocked. The two StartProgram tests wait on a FIFO, which the child writes once it runs.
 */
#include "app/base/Launch.h"

#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(LaunchTest, OnlyWebAndFileAddressesAreOpened) {
    const struct {
        const wchar_t* url;
        bool openable;
    } cases[] = {
        {L"https://example.com/q400", true},  {L"http://example.com", true},
        {L"file:///home/user/a.xml", true},   {L"--help", false},
        {L"-x https://example.com", false},   {L"javascript:alert(1)", false},
        {L"https://example.com/\nrm", false}, {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Quillon::IsOpenableUrl(c.url), c.openable);
    // OpenUrl gives false for "--help", a word that IsOpenableUrl also refuses.
    EXPECT_FALSE(Quillon::OpenUrl(L"--help"));
}

TEST(LaunchTest, StartsAProgramWithItsArgumentsAsTheyAre) {
    QuillonTesting::TempDir dir;
    // A name with a space and shell characters reaches the program as one
    // argument: no shell sees it.
    std::string fifo = (dir.Path() / "done; rm -rf x").string();
    // The FIFO lets the test block until the child writes, with no polling or sleeping.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // With sh -c, the first word after the script becomes $0, so the FIFO's path reaches the
    // script as a single word.
    ASSERT_TRUE(Quillon::StartProgram(
        L"sh", {L"-c", L"echo started > \"$0\"", std::wstring(fifo.begin(), fifo.end())}));
    // Opening the FIFO for reading waits until the program opens it.
    int fd = ::open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char text[16] = {};
    // "started\n" is 8 bytes. Reading at most one byte less than the buffer keeps a NUL at the end
    // for EXPECT_STREQ.
    EXPECT_EQ(::read(fd, text, sizeof text - 1), 8);
    ::close(fd);
    EXPECT_STREQ(text, "started\n");
    EXPECT_FALSE(Quillon::StartProgram(L"/nonexistent/quillon-helper"));
    EXPECT_FALSE(Quillon::StartProgram(L""));
}

} // namespace

namespace {

TEST(LaunchTest, TheStartedProgramBlocksNoSignals) {
    // The program blocks SIGTERM for its signal thread; its children must
    // not inherit that.
    sigset_t term, previous;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // The test blocks SIGTERM in its own thread before the start, so a child that inherited the
    // mask would show it.
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &term, &previous), 0);
    QuillonTesting::TempDir dir;
    std::string fifo = (dir.Path() / "mask").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // exec makes grep the process that reads /proc/self/status, so the mask it reports is the one
    // that came through sh.
    bool started =
        Quillon::StartProgram(L"sh", {L"-c", L"exec grep SigBlk /proc/self/status > \"$0\"",
                                      std::wstring(fifo.begin(), fifo.end())});
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_TRUE(started);
    int fd = ::open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char text[64] = {};
    ASSERT_GT(::read(fd, text, sizeof text - 1), 0);
    ::close(fd);
    // A SigBlk field of all zero digits means no signal is blocked.
    EXPECT_STREQ(text, "SigBlk:\t0000000000000000\n");
}

} // namespace
