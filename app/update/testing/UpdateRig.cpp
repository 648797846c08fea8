/*
 * Test helpers for the update path. UpdateServer spawns the Python HTTPS server with its stdout
 * piped back, reads the port from the first line, and stops and reaps the server in its
 * destructor. WriteZip builds an archive item by item with minizip, recording each item's Unix
 * mode when one is given. MarkerScript and WaitForFileText work as a pair: a started script writes
 * its path and a newline, and the test polls until that line is complete.
 */
#include "app/update/testing/UpdateRig.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zip.h>

#include "tools/testing/XServer.h"

// posix_spawnp receives this process's environment, so the server sees the same variables as the
// test.
extern char** environ;

namespace Quillon::Testing {

namespace {

// zlib's default memory level for deflate (zconf.h's MAX_MEM_LEVEL is 9).
constexpr int kDeflateMemLevel = 8;
// Upper byte of "version made by": the host system.
constexpr unsigned long kMadeOnUnix = 3UL << 8;
// The ZIP version field encodes 2.0 as 20 and is combined with the host byte below.
constexpr unsigned long kZipVersion = 20;

// Ends the whole test process at once with the skip exit code, so a missing tool is reported as
// skipped rather than failed.
[[noreturn]] void Skip(const char* why) {
    std::fprintf(stderr, "%s: skipped\n", why);
    std::fflush(stderr);
    ::_exit(QuillonTesting::kSkipped);
}

} // namespace

UpdateServer::UpdateServer(const std::filesystem::path& folder) : m_folder(folder) {
    int pipe_fds[2];
    // O_CLOEXEC keeps both pipe ends out of unrelated children; the dup2 in the spawned child
    // gives stdout a copy without that flag.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        Skip("no pipe for the update server");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    // The child keeps no read end, and the parent closes its write end below, so fgets sees end of
    // file if the server exits without printing a line.
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::string script = QUILLON_UPDATE_TEST_SERVER;
    std::string where = folder.string();
    char* argv[] = {const_cast<char*>("python3"), script.data(), where.data(), nullptr};
    // Searches PATH for python3; the script path comes from the build definition
    // QUILLON_UPDATE_TEST_SERVER, and the folder is its only argument.
    const int failed = ::posix_spawnp(&m_pid, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (failed != 0) {
        ::close(pipe_fds[0]);
        m_pid = -1;
        Skip("python3 cannot be started");
    }
    FILE* out = ::fdopen(pipe_fds[0], "r");
    char line[64] = {};
    // Only the first line is read, so the server must print "PORT <number>" before anything else;
    // a line longer than 63 characters would be cut.
    const bool read = out && std::fgets(line, sizeof line, out) != nullptr;
    if (out)
        std::fclose(out);
    if (!read || std::sscanf(line, "PORT %d", &m_port) != 1)
        Skip("the HTTPS test server did not start");
}

UpdateServer::~UpdateServer() {
    // Sends SIGTERM, then waits in a blocking waitpid, so the server has exited and been reaped
    // when the object is gone.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

std::string UpdateServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

std::wstring UpdateServer::WideUrl(const std::string& path) const {
    const std::string url = Url(path);
    // Widens byte by byte, which is exact for the ASCII address that Url builds.
    return std::wstring(url.begin(), url.end());
}

void UpdateServer::Serve(const std::string& name, const std::string& content) const {
    // Overwrites any file of that name; ofstream does not create folders, so the www folder must
    // already exist.
    std::ofstream(m_folder / "www" / name, std::ios::binary) << content;
}

bool WriteZip(const std::filesystem::path& path, const std::vector<ZipItem>& items) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool good = true;
    for (const ZipItem& item : items) {
        zip_fileinfo info{};
        // The upper 16 bits of the external attributes hold the Unix mode, which unzip tools read
        // when the host byte says Unix.
        info.external_fa = static_cast<uLong>(item.mode) << 16;
        const int method = item.stored ? 0 : Z_DEFLATED;
        const int level = item.stored ? 0 : Z_DEFAULT_COMPRESSION;
        // A mode of 0 leaves the host byte at 0 (MS-DOS), so no Unix permissions are recorded.
        const uLong made_by = item.mode != 0 ? kMadeOnUnix | kZipVersion : kZipVersion;
        // Negative window bits give raw deflate without a zlib header, as ZIP entries require.
        // After one step fails, && skips the remaining items, but the archive is still closed
        // below.
        good = good &&
               zipOpenNewFileInZip4(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    method, level, 0, -MAX_WBITS, kDeflateMemLevel,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, made_by, 0) == ZIP_OK &&
               zipWriteInFileInZip(zip, item.data.data(),
                                   static_cast<unsigned>(item.data.size())) == ZIP_OK &&
               zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && good;
}

std::string MarkerScript(const std::filesystem::path& marker) {
    // The marker path is in single quotes, so spaces in it survive; echo adds the newline that
    // WaitForFileText waits for.
    return "#!/bin/sh\necho \"$0\" > '" + marker.string() + "'\n";
}

std::string WaitForFileText(const std::filesystem::path& path) {
    using namespace std::chrono_literals;
    // Polls every 20 ms for at most ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::string text = ReadFile(path);
        // Only text ending in a newline counts, so a file the script is still writing is not taken
        // half done; the newline is dropped from the result.
        if (!text.empty() && text.back() == '\n')
            return text.substr(0, text.size() - 1);
        std::this_thread::sleep_for(20ms);
    }
    // Empty after the deadline, the same result as a file that never appeared.
    return {};
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A missing or empty file gives an empty string.
    text << in.rdbuf();
    return text.str();
}

} // namespace Quillon::Testing
