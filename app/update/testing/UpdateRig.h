// Shared pieces of the update tests: the local HTTPS server with its
// throwaway certificate authority, ZIP archives built with minizip's zip
// interface, and waiting for a file another process writes.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Quillon::Testing {

// tests/update_server.py on 127.0.0.1, stopped with the object. A test that
// cannot start it (no python3 or openssl) ends as skipped (exit 77).
class UpdateServer {
public:
    explicit UpdateServer(const std::filesystem::path& folder);
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // "https://127.0.0.1:<port>/" + path
    std::string Url(const std::string& path = "") const;
    std::wstring WideUrl(const std::string& path = "") const;
    // The certificate authority that signed the server's certificate.
    std::string CaFile() const { return (m_folder / "ca.pem").string(); }
    // The folder the server serves; writes `content` to `name` in it.
    void Serve(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    int m_port = 0;
};

struct ZipItem {
    std::string name;
    std::string data;
    // A Unix mode (type and permission bits) recorded as made on Unix; 0
    // records the item as made on MS-DOS without attributes.
    unsigned mode = 0;
    bool stored = false; // uncompressed
};

// Writes a ZIP archive of `items`; false when minizip fails.
bool WriteZip(const std::filesystem::path& path, const std::vector<ZipItem>& items);

// A shell script that writes its own path ($0) into `marker`.
std::string MarkerScript(const std::filesystem::path& marker);

// Waits (up to a few seconds) for `path` to hold a line; its text, or empty.
std::string WaitForFileText(const std::filesystem::path& path);

std::string ReadFile(const std::filesystem::path& path);

} // namespace Quillon::Testing
