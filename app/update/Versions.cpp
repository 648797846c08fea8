/*
 * Turns version texts into numbers and compares them. Parts splits a version at every "." and
 * reads each part's leading digits through LeadingNumber; both CompareVersions and
 * IsServerVersionNewer build on it. VersionFromAnswer screens a server answer before it may appear
 * in a file name or address. FirmwareNumber maps the keyboard's 16-bit version onto the same
 * decimal scale.
 */
#include "app/update/Versions.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Quillon {

namespace {

// Version answers longer than this are not versions (an error page, say).
constexpr std::size_t kMaxVersionLength = 10;
// Parts are capped so that a long run of digits cannot overflow.
constexpr std::int64_t kNumberCap = 1'000'000'000'000LL;

// Each "." starts a new part: "5.6a.x" gives {5,6,0}, "1..2" gives {1,0,2} and "" gives {0}. When
// no dot is left, dot - start wraps around and substr takes the rest of the text.
std::vector<std::int64_t> Parts(const std::wstring& version) {
    std::vector<std::int64_t> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = version.find(L'.', start);
        parts.push_back(LeadingNumber(version.substr(start, dot - start)));
        if (dot == std::wstring::npos)
            return parts;
        start = dot + 1;
    }
}

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool IsVersionCharacter(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
           c == L'.' || c == L'-' || c == L'_';
}

} // namespace

std::int64_t LeadingNumber(const std::wstring& text) {
    std::int64_t number = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        // Before each step the number is at most the cap, so number * 10 + 9 stays near 1e13, well
        // inside int64; longer runs of digits stay at the cap.
        number = std::min(number * 10 + (c - L'0'), kNumberCap);
    }
    return number;
}

int CompareVersions(const std::wstring& installed, const std::wstring& server) {
    const std::vector<std::int64_t> ours = Parts(installed);
    const std::vector<std::int64_t> theirs = Parts(server);
    // A different part count returns 2 without looking at any values.
    if (ours.size() != theirs.size())
        return 2;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (theirs[i] != ours[i])
            return theirs[i] > ours[i] ? 1 : -1;
    }
    return 0;
}

bool IsServerVersionNewer(const std::wstring& installed, const std::wstring& server) {
    const int compared = CompareVersions(installed, server);
    if (compared != 2)
        return compared == 1;
    // Pads the shorter list with zero parts and compares element by element: installed "1.9.9"
    // against server "2.0" becomes {1,9,9} < {2,0,0}, so the server is newer.
    std::vector<std::int64_t> ours = Parts(installed);
    std::vector<std::int64_t> theirs = Parts(server);
    const std::size_t count = std::max(ours.size(), theirs.size());
    ours.resize(count, 0);
    theirs.resize(count, 0);
    return theirs > ours;
}

std::wstring VersionFromAnswer(const std::wstring& answer) {
    std::size_t first = 0;
    std::size_t last = answer.size();
    // For example, L" 5.6.0\r\n" trims to "5.6.0", which then passes every check below.
    while (first < last && IsBlank(answer[first]))
        ++first;
    while (last > first && IsBlank(answer[last - 1]))
        --last;
    const std::wstring version = answer.substr(first, last - first);
    if (version.empty() || version.size() > kMaxVersionLength)
        return {};
    if (!std::all_of(version.begin(), version.end(), IsVersionCharacter))
        return {};
    // A trailing "." or "-", or a leading "_", still passes.
    if (version.front() == L'.' || version.front() == L'-' ||
        version.find(L"..") != std::wstring::npos)
        return {};
    return version;
}

std::int64_t FirmwareNumber(std::uint16_t version) {
    // A 16-bit value needs at most four hex digits, so eight wide characters leave room for the
    // terminator.
    wchar_t hex[8] = {};
    std::swprintf(hex, std::size(hex), L"%x", static_cast<unsigned>(version));
    return LeadingNumber(hex);
}

} // namespace Quillon
