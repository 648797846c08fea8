/*
 * Converts a profile row's newline-separated window-class field to a list and back, and finds the
 * profile that claims a given class.
 */
#include "app/session/BoundPrograms.h"

#include "common/Utf.h"

#include <algorithm>

namespace Quillon {

std::vector<std::string> ParseBoundPrograms(const std::wstring& app) {
    std::vector<std::string> classes;
    const std::string all = Common::WideToUtf8(app);
    std::size_t start = 0;
    while (start < all.size()) {
        // On the last line find returns npos; min clamps it to the size, so substr takes the rest
        // and start becomes size + 1, ending the loop.
        const std::size_t end = std::min(all.find('\n', start), all.size());
        std::string line = all.substr(start, end - start);
        // Stripping trailing '\r' and spaces accepts CRLF text: "a\r\n\r\nb" yields {"a", "b"}.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (!line.empty()) {
            classes.push_back(std::move(line));
        }
        start = end + 1;
    }
    return classes;
}

std::wstring JoinBoundPrograms(const std::vector<std::string>& classes) {
    std::string all;
    for (const std::string& name : classes) {
        all += all.empty() ? "" : "\n";
        all += name;
    }
    return Common::Utf8ToWide(all);
}

int FindBoundProfile(const std::vector<ProfileInfo>& profiles, const std::string& window_class) {
    if (window_class.empty()) {
        return 0;
    }
    for (const ProfileInfo& row : profiles) {
        for (const std::string& name : ParseBoundPrograms(row.app)) {
            if (name == window_class) {
                return row.profile;
            }
        }
    }
    return 0;
}

} // namespace Quillon
