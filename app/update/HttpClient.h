// The HTTP GET the update checks and downloads use, as one small interface
// shaped like the transfers it serves: a session (the program's internet
// handle), an opened address with its content length, and reads of whole
// blocks. CreateHttpClient (CurlHttpClient.h) gives the libcurl back end.
//
// Threads: a session and its stream are used by one thread at a time;
// HttpSession::Interrupt may be called from any thread while that thread
// waits in OpenUrl or Read, and makes the wait end at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Quillon {

enum class HttpRead {
    Data,        // `bytes` bytes were read
    End,         // the whole body has been read
    Failed,      // the connection failed or the body ended early
    Interrupted, // HttpSession::Interrupt was called
};

class HttpStream {
public:
    virtual ~HttpStream() = default;
    // The body's length from the response headers; -1 when not given.
    virtual std::int64_t GetContentLength() const = 0;
    // Fills `buffer` wholly unless the body ends first. Data comes with
    // `bytes` > 0; End, Failed and Interrupted with `bytes` = 0.
    virtual HttpRead Read(std::span<std::uint8_t> buffer, std::size_t& bytes) = 0;
};

class HttpSession {
public:
    virtual ~HttpSession() = default;
    // Sends a GET for `url` (UTF-8) and waits for the answer's start. Null
    // when the address cannot be reached, the server answers with an error
    // status, or the session was interrupted.
    virtual std::unique_ptr<HttpStream> OpenUrl(const std::string& url) = 0;
    // Any thread: ends the current and every later wait of this session.
    virtual void Interrupt() = 0;
    virtual bool IsInterrupted() const = 0;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Null when no session can be made.
    virtual std::unique_ptr<HttpSession> OpenSession(const std::string& user_agent) = 0;
};

} // namespace Quillon
