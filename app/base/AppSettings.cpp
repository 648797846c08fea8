/*
 * Keeps the per-user settings as values of one "Settings" section in an INI file. Each call opens
 * the file anew through IniFile. Reads go through OpenOrCreate, which makes an empty file on first
 * use. Writes load the file, change one value and replace the whole file atomically.
 */
#include "app/base/AppSettings.h"

#include <climits>
#include <optional>
#include <system_error>

#include "app/base/AppPaths.h"
#include "app/base/IniFile.h"
#include "app/base/Language.h"
#include "common/Utf.h"

namespace Quillon {

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kSettingsSection = L"Settings";

// Created is kept apart from Opened because a file made just now holds no values, so a read
// answers 0 without loading it.
enum class StoreState { Opened, Created, Failed };

// Opens the store, creating an empty one when it does not exist yet, as the
// settings key is opened or created.
StoreState OpenOrCreate(std::optional<IniFile>& store) {
    const fs::path path = GetSettingsFilePath();
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Only a missing file is created, after its folder, which may not exist on a first run; any
    // other status falls to the regular-file check and fails.
    if (status.type() == fs::file_type::not_found) {
        fs::create_directories(path.parent_path(), error);
        return WriteFileAtomically(path, "") ? StoreState::Created : StoreState::Failed;
    }
    if (status.type() != fs::file_type::regular) {
        return StoreState::Failed;
    }
    store = IniFile::Load(path);
    return store ? StoreState::Opened : StoreState::Failed;
}

int ReadValue(const std::wstring& name, int failure) {
    std::optional<IniFile> store;
    switch (OpenOrCreate(store)) {
    case StoreState::Created:
        return 0;
    case StoreState::Failed:
        return failure;
    case StoreState::Opened:
        break;
    }
    const auto value = store->GetValue(kSettingsSection, name);
    // A value that is present but not a number also reads 0, through DecimalValue.
    return value ? DecimalValue(*value) : 0;
}

void WriteValue(const std::wstring& name, const std::wstring& text) {
    const fs::path path = GetSettingsFilePath();
    std::error_code error;
    // Writing never creates the store: only a read does.
    if (!fs::is_regular_file(path, error)) {
        return;
    }
    std::optional<IniFile> store = IniFile::Load(path);
    if (!store) {
        return;
    }
    store->SetValue(kSettingsSection, name, text);
    WriteFileAtomically(path, store->ToUtf8());
}

} // namespace

fs::path GetSettingsFilePath() {
    return fs::path(Common::WideToUtf8(GetSettingsFolder())) / "settings.ini";
}

// Skips leading blanks, takes one sign, then digits up to the first non-digit; for example " -42x"
// gives -42.
int DecimalValue(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // The running value is capped at INT_MAX + 1 so it cannot overflow. Negated, that is
        // exactly INT_MIN; a positive 2147483648 is clamped to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    value = negative ? -value : value;
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}

int ReadLanguageSetting() {
    // 1033 comes back only when the store can be neither opened nor created. A fresh store gives
    // 0, which SettleLanguage takes as the first run.
    return ReadValue(kSettingLanguage, kLanguageEnglish);
}

void WriteLanguageSetting(int language) {
    WriteValue(kSettingLanguage, std::to_wstring(language));
}

int ReadAppSetting(const std::wstring& name) {
    return ReadValue(name, 0);
}

void WriteAppSetting(const std::wstring& name, const std::wstring& text) {
    WriteValue(name, text);
}

std::wstring ReadAppText(const std::wstring& name) {
    std::optional<IniFile> store;
    // A store created by this call is empty, so Created also yields the empty text.
    if (OpenOrCreate(store) != StoreState::Opened) {
        return {};
    }
    return store->GetValue(kSettingsSection, name).value_or(L"");
}

} // namespace Quillon
