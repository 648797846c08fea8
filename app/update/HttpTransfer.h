// One transfer object of the update path: fetches a short text or downloads
// a file in blocks of 10240 bytes through an HttpClient, with a keep-going
// flag another thread may clear to stop it, and progress values for the
// window that waits for a download.
//
// Threads: FetchText and DownloadFile run on one thread at a time (the task
// runner); Stop may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "app/update/HttpClient.h"

namespace Quillon {

// Results of FetchText and DownloadFile.
inline constexpr int kTransferComplete = 1;
inline constexpr int kTransferStopped = -2;  // the keep-going flag was cleared
inline constexpr int kTransferFailed = -1;   // the address did not open or a read failed
inline constexpr int kTransferNoSession = 0; // no internet session could be made

// Receives the download's progress values (0 to 100 and, for a body longer
// than announced, a little past 100 before the final 100).
using DownloadProgress = std::function<void(int value)>;

class HttpTransfer {
public:
    static constexpr std::size_t kBlockSize = 10240;
    // The longest text FetchText accepts; anything longer is a failed read.
    // Version answers are a few characters; this only bounds a wrong answer.
    static constexpr std::size_t kMaxTextBytes = 64 * 1024;
    static constexpr const char* kUserAgent = "IIC2.0/PC 5.5.0000";
    // The largest file DownloadFile writes. The archives are a few tens of
    // megabytes; this only keeps a wrong or hostile answer from filling the
    // disk.
    static constexpr std::int64_t kMaxDownloadBytes = std::int64_t(1) << 30;

    explicit HttpTransfer(HttpClient& client) : m_client(client) {}
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // GETs `url` and returns its body decoded from UTF-8 in `text` (left
    // empty unless the result is kTransferComplete).
    int FetchText(const std::wstring& url, std::wstring& text);

    // GETs `url` into the file `target`. The body goes to a temporary file
    // beside it, which takes the target's name only once the whole body
    // arrived and was written; on any other result no file is left under
    // either name (an existing target is removed once the address opens).
    // `progress` may be empty. A body announced or found to be larger than
    // the download bound is a failed read.
    int DownloadFile(const std::wstring& url, const std::wstring& target,
                     const DownloadProgress& progress);

    // Any thread: clears the keep-going flag; the running transfer stops at
    // once with kTransferStopped. A transfer started later sets it again.
    void Stop();
    bool IsKeepGoing() const;
    // Tests lower the download bound to keep their bodies small.
    void SetMaxDownloadBytes(std::int64_t bytes) { m_maxDownloadBytes = bytes; }

private:
    class Running;
    void Post(const DownloadProgress& progress, int value);

    HttpClient& m_client;
    std::int64_t m_maxDownloadBytes = kMaxDownloadBytes;
    mutable std::mutex m_lock;
    bool m_keepGoing = false;
    HttpSession* m_session = nullptr; // the running transfer's, under m_lock
    int m_lastProgress = -1;          // transfer thread only
};

} // namespace Quillon
