// Version comparison, the answers taken as versions and the firmware rule.
#include <gtest/gtest.h>

#include "app/update/Versions.h"

namespace Quillon {
namespace {

// The expected codes are 1 when the server version is newer, 0 when equal, -1 when the installed
// one is newer, and 2 whenever the two have different part counts. For example, "1.0.1" against
// "1.1" gives 2. Parts compare as numbers, so 10 beats 9, and a part without leading digits counts
// as 0.
TEST(Versions, CompareVersionsByNumberPerPart) {
    struct Case {
        const wchar_t* installed;
        const wchar_t* server;
        int expected;
    };
    const Case cases[] = {
        {L"1.0.1", L"1.0.2", 1},
        {L"1.0.1", L"1.0.1", 0},
        {L"1.0.2", L"1.0.1", -1},
        {L"1.0.10", L"1.0.9", -1},
        {L"1.0.9", L"1.0.10", 1},
        {L"1.0.1", L"1.1", 2},
        {L"1.0.1", L"1.0", 2},
        {L"2.0", L"1.9.9.9", 2},
        {L"1.0.0.1", L"1.0.0.2", 1},
        {L"1.2b", L"1.3a", 1},
        {L"1.x", L"1.0", 0},
        {L"", L"", 0},
        {L"1.0", L"1.99999999999999999999", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersions(c.installed, c.server), c.expected)
            << std::wstring(c.installed) << L" / " << c.server;
}

TEST(Versions, ServerNewerPadsShorterVersionsWithZeros) {
    struct Case {
        const wchar_t* installed;
        const wchar_t* server;
        bool newer;
    };
    const Case cases[] = {
        {L"1.0.1", L"1.0.2", true},   {L"1.0.1", L"1.0.1", false}, {L"1.0.10", L"1.0.9", false},
        {L"1.0.1", L"1.1", true},     {L"1.0.1", L"1.0", false},   {L"1.0", L"1.0.0", false},
        {L"1.0.0.1", L"1.0.1", true}, {L"1.0.0.1", L"1", false},   {L"1.0.0.1", L"error", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsServerVersionNewer(c.installed, c.server), c.newer)
            << std::wstring(c.installed) << L" / " << c.server;
}

TEST(Versions, AnswersTakenAsVersions) {
    struct Case {
        std::wstring answer;
        // A version is accepted after trimming surrounding blanks and line ends. It must be at
        // most 10 characters and must not start with "." or "-". Slashes, backslashes, "..", an
        // inner line break or an embedded NUL reject the whole answer.
        const wchar_t* version; // empty = not a version
    };
    const Case cases[] = {
        {L"1.0.2", L"1.0.2"},
        {L"1.0.2\n", L"1.0.2"},
        {L" 1.0.2\r\n", L"1.0.2"},
        {L"1234567890", L"1234567890"},
        {L"2.0-rc_1", L"2.0-rc_1"},
        {L"12345678901", L""}, // 11 characters: an error page, say
        {L"", L""},
        {L"\n", L""},
        {L"<html>", L""},
        {L"Not Found", L""},
        {L"../../x", L""},
        {L"..", L""},
        {L".1", L""},
        {L"-1", L""},
        {L"1/2", L""},
        {L"1\\2", L""},
        {L"1.0\n1.1", L""},
        {std::wstring(L"1\0"
                      L"2",
                      3),
         L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionFromAnswer(c.answer), c.version) << c.answer;
}

// The expected numbers fit reading the hex digits as decimal text up to the first letter. So
// 0x010A gives 10, and 0x00A0 and 0xFFFF give 0.
TEST(Versions, FirmwareCountsItsHexDigitsAsDecimal) {
    struct Case {
        std::uint16_t firmware;
        std::int64_t number;
    };
    const Case cases[] = {{0x0105, 105}, {0x0109, 109}, {0x0110, 110}, {0x010A, 10},
                          {0x00A0, 0},   {0x0000, 0},   {0xFFFF, 0},   {0x9999, 9999}};
    for (const Case& c : cases)
        EXPECT_EQ(FirmwareNumber(c.firmware), c.number) << std::hex << c.firmware;
    // LeadingNumber reads only the digits at the start, and no leading digit gives 0.
    EXPECT_EQ(LeadingNumber(L"110"), 110);
    EXPECT_EQ(LeadingNumber(L"109a"), 109);
    EXPECT_EQ(LeadingNumber(L"v2"), 0);
}

} // namespace
} // namespace Quillon
