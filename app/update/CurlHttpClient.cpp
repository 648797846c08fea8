#include "app/update/CurlHttpClient.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <curl/curl.h>

#include "common/Log.h"

namespace Quillon {

namespace {

// Bytes held back from libcurl before its writes are paused: one read block
// of the transfers plus one libcurl write (16 KiB by default).
constexpr std::size_t kMaxPending = 64 * 1024;
// Upper bound of one wait for socket activity; libcurl's own timers shorten it.
constexpr int kWaitMs = 1000;
constexpr long kConnectTimeoutS = 30;
// A transfer that moves less than one byte per second for a minute has stalled.
constexpr long kStallLimitBytesPerS = 1;
constexpr long kStallTimeS = 60;
constexpr long kMaxRedirects = 5;

struct EasyDeleter {
    void operator()(CURL* easy) const noexcept { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const noexcept { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

bool IsHttps(const std::string& url) {
    return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}

class CurlSession;

// One GET on the session's multi handle. The body arrives through OnWrite
// into `m_pending`; Read drives the transfer until a block is full.
class CurlStream final : public HttpStream {
public:
    CurlStream(CurlSession& session, EasyHandle easy, HeaderList headers);
    ~CurlStream() override;

    // Runs the transfer until the first body bytes or its end.
    bool Start();
    std::int64_t GetContentLength() const override;
    HttpRead Read(std::span<std::uint8_t> buffer, std::size_t& bytes) override;

private:
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    // One step of the transfer: perform, collect its end, wait for sockets.
    void Step();
    std::size_t Pending() const { return m_pending.size() - m_offset; }

    CurlSession& m_session;
    HeaderList m_headers; // used by the handle, so it goes after it
    EasyHandle m_easy;
    bool m_added = false;
    std::string m_pending;
    std::size_t m_offset = 0;
    bool m_paused = false;
    bool m_done = false;
    CURLcode m_result = CURLE_OK;
};

class CurlSession final : public HttpSession {
public:
    CurlSession(MultiHandle multi, std::string user_agent, const CurlOptions& options)
        : m_multi(std::move(multi)), m_userAgent(std::move(user_agent)), m_options(options) {}

    std::unique_ptr<HttpStream> OpenUrl(const std::string& url) override;
    void Interrupt() override {
        m_interrupted = true;
        curl_multi_wakeup(m_multi.get());
    }
    bool IsInterrupted() const override { return m_interrupted; }

    CURLM* Multi() const { return m_multi.get(); }

private:
    MultiHandle m_multi;
    std::string m_userAgent;
    CurlOptions m_options;
    std::atomic<bool> m_interrupted{false};
};

CurlStream::CurlStream(CurlSession& session, EasyHandle easy, HeaderList headers)
    : m_session(session), m_headers(std::move(headers)), m_easy(std::move(easy)) {
    curl_easy_setopt(m_easy.get(), CURLOPT_WRITEFUNCTION, &CurlStream::OnWrite);
    curl_easy_setopt(m_easy.get(), CURLOPT_WRITEDATA, this);
}

CurlStream::~CurlStream() {
    if (m_added)
        curl_multi_remove_handle(m_session.Multi(), m_easy.get());
}

size_t CurlStream::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* stream = static_cast<CurlStream*>(self);
    const size_t length = size * count;
    if (stream->Pending() >= kMaxPending) {
        stream->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (stream->m_offset > 0) {
        stream->m_pending.erase(0, stream->m_offset);
        stream->m_offset = 0;
    }
    stream->m_pending.append(data, length);
    return length;
}

void CurlStream::Step() {
    int running = 0;
    if (curl_multi_perform(m_session.Multi(), &running) != CURLM_OK) {
        m_done = true;
        m_result = CURLE_FAILED_INIT;
        return;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_session.Multi(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy.get()) {
            m_done = true;
            m_result = message->data.result;
        }
    }
    if (m_done || m_paused)
        return;
    if (running == 0) {
        // Nothing left to run, yet no end was reported: treat it as a failure
        // rather than wait for an end that will not come.
        m_done = true;
        m_result = CURLE_RECV_ERROR;
        return;
    }
    curl_multi_poll(m_session.Multi(), nullptr, 0, kWaitMs, nullptr);
}

bool CurlStream::Start() {
    if (curl_multi_add_handle(m_session.Multi(), m_easy.get()) != CURLM_OK)
        return false;
    m_added = true;
    while (!m_done && Pending() == 0 && !m_session.IsInterrupted())
        Step();
    // A body that starts and then breaks off is opened; its reads fail.
    if (m_session.IsInterrupted())
        return false;
    if (m_done && m_result != CURLE_OK && Pending() == 0) {
        Common::LogDeviceFault(std::string("HTTP request failed: ") + curl_easy_strerror(m_result));
        return false;
    }
    long status = 0;
    curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
    // Only a success answer carries the body asked for.
    if (status < 200 || status >= 300) {
        Common::LogDeviceFault("HTTP server answered " + std::to_string(status));
        return false;
    }
    return true;
}

std::int64_t CurlStream::GetContentLength() const {
    curl_off_t length = -1;
    if (curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        return -1;
    return length;
}

HttpRead CurlStream::Read(std::span<std::uint8_t> buffer, std::size_t& bytes) {
    bytes = 0;
    while (Pending() < buffer.size() && !m_done && !m_session.IsInterrupted()) {
        if (m_paused) {
            m_paused = false;
            curl_easy_pause(m_easy.get(), CURLPAUSE_CONT);
        }
        Step();
    }
    if (m_session.IsInterrupted())
        return HttpRead::Interrupted;
    // The rest of a body that broke off is no block of it.
    if (m_done && m_result != CURLE_OK && Pending() < buffer.size())
        return HttpRead::Failed;
    if (Pending() > 0) {
        bytes = std::min(Pending(), buffer.size());
        std::memcpy(buffer.data(), m_pending.data() + m_offset, bytes);
        m_offset += bytes;
        return HttpRead::Data;
    }
    return m_result == CURLE_OK ? HttpRead::End : HttpRead::Failed;
}

std::unique_ptr<HttpStream> CurlSession::OpenUrl(const std::string& url) {
    EasyHandle easy(curl_easy_init());
    if (!easy || m_interrupted)
        return nullptr;
    CURL* e = easy.get();
    HeaderList headers;
    for (const char* line : {"Accept: */*", "Pragma: no-cache", "Cache-Control: no-cache"}) {
        curl_slist* grown = curl_slist_append(headers.get(), line);
        if (!grown)
            return nullptr;
        headers.release();
        headers.reset(grown);
    }
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_USERAGENT, m_userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // An address that starts on TLS stays on TLS.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(url) ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_options.ca_file.empty())
        curl_easy_setopt(e, CURLOPT_CAINFO, m_options.ca_file.c_str());
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, kStallLimitBytesPerS);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kStallTimeS);
    auto stream = std::make_unique<CurlStream>(*this, std::move(easy), std::move(headers));
    if (!stream->Start())
        return nullptr;
    return stream;
}

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(CurlOptions options) : m_options(std::move(options)) {}

    std::unique_ptr<HttpSession> OpenSession(const std::string& user_agent) override {
        MultiHandle multi(curl_multi_init());
        if (!multi)
            return nullptr;
        return std::make_unique<CurlSession>(std::move(multi), user_agent, m_options);
    }

private:
    CurlOptions m_options;
};

// What the program gets when libcurl cannot be set up: every session fails
// to open, as without a network.
class OfflineHttpClient final : public HttpClient {
public:
    std::unique_ptr<HttpSession> OpenSession(const std::string&) override { return nullptr; }
};

} // namespace

std::unique_ptr<HttpClient> CreateCurlHttpClient(const CurlOptions& options) {
    // libcurl's global set-up is not thread-safe; do it once, here.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        return std::make_unique<OfflineHttpClient>();
    return std::make_unique<CurlHttpClient>(options);
}

std::unique_ptr<HttpClient> CreateHttpClient() {
    CurlOptions options;
    if (const char* ca_file = std::getenv(kCaBundleVariable))
        options.ca_file = ca_file;
    return CreateCurlHttpClient(options);
}

} // namespace Quillon
