// libcurl back end of HttpClient.
//
// Provides: GET over http and https (no other scheme, also after a
// redirect; an https address is never redirected to plain http), TLS with
// peer and host verification always on, the system's proxy settings from
// the environment, redirects (at most 5), answers with an error status
// treated as failures, a body cut short detected as a failure, a connect
// timeout and a stall timeout, and Interrupt waking a blocked wait at once.
// Leaves out: caching (every request asks for a fresh answer), compression.
#pragma once

#include <memory>
#include <string>

#include "app/update/HttpClient.h"

namespace Quillon {

struct CurlOptions {
    // A PEM file of certificate authorities to trust instead of the
    // system's; empty = the system's.
    std::string ca_file;
};

// Environment variable naming a certificate authority file to trust instead
// of the system's (a private update server, the tests' local server).
inline constexpr const char* kCaBundleVariable = "QUILLON_CA_BUNDLE";

// Never null: when libcurl cannot be set up, the client opens no session.
std::unique_ptr<HttpClient> CreateCurlHttpClient(const CurlOptions& options);
// The libcurl client with the options the environment gives; never null.
std::unique_ptr<HttpClient> CreateHttpClient();

} // namespace Quillon
