/*
 * Turns a t_key_otherdata row into a SoftwareAction plan and then carries that plan out through a
 * SoftwareActionHost. PlanSoftwareAction reads the row's text, parameter and kind and picks a
 * target: the parameter as a program path, the text (through WebsiteAddress) as an address, the
 * text to type, or the parameter parsed as a profile id. RunSoftwareAction only dispatches on the
 * plan's kind to the host's launcher, its clipboard-and-key paste or its profile switch. Planning
 * and running are therefore separate steps, and anything that failed while planning reaches the
 * host as Kind::None.
 */
#include "app/keys/SoftwareActions.h"

#include <climits>
#include <cwctype>

#include "app/keys/KeyAssignments.h"

namespace Quillon {

namespace {

bool StartsWithNoCase(const std::wstring& text, std::wstring_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(prefix[i])) {
            return false;
        }
    }
    return true;
}

// A whole positive decimal number within int, else 0.
int ParseProfileId(const std::wstring& text) {
    // An int cannot hold more than 10 digits. The length cap also keeps the long long accumulator
    // far from overflow, since 10 digits reach at most 9999999999.
    if (text.empty() || text.size() > 10) {
        return 0;
    }
    long long value = 0;
    for (wchar_t c : text) {
        // Any sign, space or other character rejects the whole text, so "-3" and "12a" both give
        // 0.
        if (c < L'0' || c > L'9') {
            return 0;
        }
        value = value * 10 + (c - L'0');
    }
    // Zero and values above INT_MAX both give 0, which callers read as no profile. For example,
    // "2147483648" gives 0 and "12" gives 12.
    return value > 0 && value <= INT_MAX ? static_cast<int>(value) : 0;
}

} // namespace

std::wstring WebsiteAddress(const std::wstring& text) {
    // An address that already names its scheme would not open with "www."
    // in front of it.
    if (text.empty() || text.find(L"www.") != std::wstring::npos ||
        StartsWithNoCase(text, L"http://") || StartsWithNoCase(text, L"https://")) {
        return text;
    }
    return L"www." + text;
}

SoftwareAction PlanSoftwareAction(KeyboardDB& database, int otherId) {
    SoftwareAction action;
    std::wstring text;
    std::wstring param;
    int kind = 0;
    // Non-positive ids are never looked up. When the lookup fails, the plan keeps Kind::None and
    // an empty target, and RunSoftwareAction does nothing for it.
    if (otherId <= 0 || !database.GetKeyOtherData(otherId, text, param, kind)) {
        return action;
    }
    switch (kind) {
    case kAssignProgram:
        action.kind = SoftwareAction::Kind::OpenProgram;
        // A program row keeps its path in the parameter, not in the text.
        action.target = param;
        break;
    case kAssignWebsite:
        action.kind = SoftwareAction::Kind::OpenAddress;
        action.target = WebsiteAddress(text);
        break;
    case kAssignText:
        // An empty text plans nothing rather than an empty paste.
        if (!text.empty()) {
            action.kind = SoftwareAction::Kind::TypeText;
            action.target = text;
        }
        break;
    case kAssignProfileSwitch:
        // The profile id is stored as text in the parameter, so a malformed value leaves the kind
        // at None.
        action.profile = ParseProfileId(param);
        if (action.profile > 0) {
            action.kind = SoftwareAction::Kind::SwitchProfile;
        }
        break;
    // Every other kind plans nothing, for example a kind 4 row.
    default:
        break;
    }
    return action;
}

void RunSoftwareAction(const SoftwareAction& action, SoftwareActionHost& host) {
    switch (action.kind) {
    case SoftwareAction::Kind::OpenProgram:
        host.GetLauncher().OpenPath(action.target);
        break;
    case SoftwareAction::Kind::OpenAddress:
        host.GetLauncher().OpenAddress(action.target);
        break;
    case SoftwareAction::Kind::TypeText:
        PasteText(action.target, host.GetClipboard(), host.GetKeyOutput());
        break;
    case SoftwareAction::Kind::SwitchProfile:
        host.SwitchKeyProfile(action.profile);
        break;
    case SoftwareAction::Kind::None:
        break;
    }
}

} // namespace Quillon
