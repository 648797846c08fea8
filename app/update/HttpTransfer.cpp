/*
 * Runs the update code's HTTP GETs: FetchText gathers a small body into a string, and DownloadFile
 * streams a body into a file. Each call makes a Running guard that sets the keep-going flag, opens
 * a session and publishes it under m_lock so Stop can interrupt it, and withdraws it on every
 * return. ReadBody reads bodies in whole blocks and checks the flag after each read. A download is
 * written to the target name plus ".part" and renamed only after a complete, synced body; on every
 * failure after it is created, the partial file is removed.
 */
#include "app/update/HttpTransfer.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

#include "app/update/FileHandle.h"
#include "common/Log.h"
#include "common/Utf.h"

namespace Quillon {

namespace {

// Progress values of a download.
constexpr int kProgressStart = 0;
// Percent steps: 0 at the start, 2 with a session, 8 once the address answered and 10 with the
// file made, then up to 90 more spread over the blocks, and 100 after the rename.
constexpr int kProgressSession = 2;
constexpr int kProgressOpened = 8;
constexpr int kProgressFileReady = 10;
constexpr int kProgressBlockSpan = 90;
constexpr int kProgressDone = 100;

constexpr const char* kPartialSuffix = ".part";

} // namespace

// The keep-going flag and the session of one running transfer: set up when
// the transfer starts, released on every way out of it.
class HttpTransfer::Running {
public:
    // The flag is set again here, so a Stop aimed at an earlier transfer does not carry over to
    // this one.
    explicit Running(HttpTransfer& owner) : m_owner(owner) {
        std::lock_guard lock(m_owner.m_lock);
        m_owner.m_keepGoing = true;
    }
    // The owner's pointer is cleared before m_session is destroyed (members die after this body),
    // so Stop never interrupts a freed session.
    ~Running() {
        std::lock_guard lock(m_owner.m_lock);
        m_owner.m_session = nullptr;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    bool OpenSession() {
        // The session is opened outside the lock, so a Stop in the meantime only clears the flag;
        // the check below catches that case.
        m_session = m_owner.m_client.OpenSession(kUserAgent);
        if (!m_session)
            return false;
        std::lock_guard lock(m_owner.m_lock);
        m_owner.m_session = m_session.get();
        // A Stop that came before the session existed still stops it.
        if (!m_owner.m_keepGoing)
            m_session->Interrupt();
        return true;
    }
    HttpSession& Session() { return *m_session; }
    // The result of a transfer that ended without its whole body.
    int Failure() const { return m_owner.IsKeepGoing() ? kTransferFailed : kTransferStopped; }

    // Reads the body in blocks until its end, handing each block to `take`;
    // a false from `take` ends the transfer as failed. The keep-going flag
    // is read once per block.
    int ReadBody(HttpStream& stream,
                 const std::function<bool(const std::uint8_t* data, std::size_t size)>& take) {
        // Read fills the block wholly unless the body ends first, so every Data block but the last
        // is kBlockSize bytes.
        std::array<std::uint8_t, kBlockSize> block;
        for (;;) {
            std::size_t bytes = 0;
            const HttpRead read = stream.Read(block, bytes);
            if (read == HttpRead::End)
                return kTransferComplete;
            // A Stop noticed after a Data read drops that block, and Failure reports the transfer
            // as stopped rather than failed.
            if (read != HttpRead::Data || !m_owner.IsKeepGoing())
                return Failure();
            if (!take(block.data(), bytes))
                return kTransferFailed;
        }
    }

private:
    HttpTransfer& m_owner;
    std::unique_ptr<HttpSession> m_session;
};

// Uses the same lock as Running, so the session cannot be withdrawn and freed between the check
// and the Interrupt call.
void HttpTransfer::Stop() {
    std::lock_guard lock(m_lock);
    m_keepGoing = false;
    if (m_session)
        m_session->Interrupt();
}

bool HttpTransfer::IsKeepGoing() const {
    std::lock_guard lock(m_lock);
    return m_keepGoing;
}

int HttpTransfer::FetchText(const std::wstring& url, std::wstring& text) {
    text.clear();
    Running running(*this);
    if (!running.OpenSession())
        return kTransferNoSession;
    std::unique_ptr<HttpStream> stream = running.Session().OpenUrl(Common::WideToUtf8(url));
    if (!stream)
        return running.Failure();
    std::string body;
    const int result = running.ReadBody(*stream, [&](const std::uint8_t* data, std::size_t size) {
        body.append(reinterpret_cast<const char*>(data), size);
        // The size is checked after the block is appended, so a body over kMaxTextBytes fails with
        // that one extra block held.
        return body.size() <= kMaxTextBytes;
    });
    if (result != kTransferComplete)
        return result;
    text = Common::Utf8ToWide(body);
    return kTransferComplete;
}

// Only a value different from the last one posted reaches the callback, so blocks that map to the
// same percent post once.
void HttpTransfer::Post(const DownloadProgress& progress, int value) {
    if (!progress || value == m_lastProgress)
        return;
    m_lastProgress = value;
    progress(value);
}

int HttpTransfer::DownloadFile(const std::wstring& url, const std::wstring& target,
                               const DownloadProgress& progress) {
    Post(progress, kProgressStart);
    Running running(*this);
    if (!running.OpenSession())
        return kTransferNoSession;
    Post(progress, kProgressSession);
    std::unique_ptr<HttpStream> stream = running.Session().OpenUrl(Common::WideToUtf8(url));
    if (!stream)
        return running.Failure();
    Post(progress, kProgressOpened);

    const std::string final_path = Common::WideToUtf8(target);
    const std::string partial_path = final_path + kPartialSuffix;
    ::unlink(final_path.c_str());
    ::unlink(partial_path.c_str());
    // Both names are unlinked first, so O_EXCL can create the partial file anew; it fails if
    // anything reappears at that path.
    FileHandle file(
        ::open(partial_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() < 0) {
        Common::LogDeviceFault("download: cannot create " + partial_path + ": " +
                               std::strerror(errno));
        return kTransferFailed;
    }
    Post(progress, kProgressFileReady);

    // Progress steps per block; none when the length is unknown or under a block.
    const std::int64_t length = stream->GetContentLength();
    // A length of -1 (unknown) passes this check, and the running total below bounds the body
    // instead.
    if (length > m_maxDownloadBytes) {
        Common::LogInputFault("download: " + std::to_string(length) +
                              " bytes announced, more than " + std::to_string(m_maxDownloadBytes) +
                              " allowed");
        file.Close();
        ::unlink(partial_path.c_str());
        return kTransferFailed;
    }
    std::int64_t written = 0;
    // For a body of exactly 4 blocks, the blocks post 10 + 90·n/4, giving 32, 55, 77 and 100.
    const std::int64_t whole_blocks = length > 0 ? length / std::int64_t(kBlockSize) : 0;
    std::int64_t blocks = 0;
    int result = running.ReadBody(*stream, [&](const std::uint8_t* data, std::size_t size) {
        written += static_cast<std::int64_t>(size);
        // The total is counted before the write, so a block that would pass the bound is never
        // written.
        if (written > m_maxDownloadBytes || !WriteAll(file.Get(), data, size))
            return false;
        ++blocks;
        if (whole_blocks > 0)
            Post(progress,
                 static_cast<int>(kProgressFileReady + kProgressBlockSpan * blocks / whole_blocks));
        return true;
    });
    // The data is synced and closed cleanly before the rename, so the final name only ever holds
    // the whole body.
    if (result == kTransferComplete && (::fsync(file.Get()) != 0 || !file.Close() ||
                                        ::rename(partial_path.c_str(), final_path.c_str()) != 0))
        result = kTransferFailed;
    if (result != kTransferComplete) {
        file.Close();
        ::unlink(partial_path.c_str());
        return result;
    }
    Post(progress, kProgressDone);
    return kTransferComplete;
}

} // namespace Quillon
