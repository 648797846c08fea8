// Reading profile and macro exchange files. The file is read and checked
// whole into memory first (once: reading it again could see another file);
// only a file that passes goes into the database, in one transaction.
#include <algorithm>
#include <map>
#include <optional>

#include "app/base/AppSettings.h"
#include "app/keys/ExchangeFiles.h"
#include "app/keys/KeyAssignments.h"
#include "app/keys/MacroList.h"
#include "app/keys/MacroPlayback.h"
#include "app/keys/NameRules.h"
#include "app/xml/XmlDocument.h"
#include "common/Utf.h"

namespace Quillon {

namespace {

// Key codes are one byte in every report and in the key filter's table.
constexpr int kMaxKeyCode = 255;

struct FileMacro {
    MacroInfo info; // macro_id holds the file's id
    std::vector<MacroRecordInfo> steps;
};

struct FileProfile {
    std::vector<FileMacro> macros;
    std::vector<KeyMacroInfo> keys;
};

// Reads the attributes of the current element, refusing overlong texts.
class AttributeReader {
public:
    explicit AttributeReader(const XmlDocument& doc) : m_doc(doc) {}
    int Int(std::wstring_view name) const { return DecimalValue(m_doc.GetAttribute(name)); }
    std::wstring Text(std::wstring_view name) {
        std::wstring value = m_doc.GetAttribute(name);
        if (value.size() > kMaxImportTextLength) {
            m_tooLong = true;
            value.clear();
        }
        return value;
    }
    bool IsTooLong() const { return m_tooLong; }

private:
    const XmlDocument& m_doc;
    bool m_tooLong = false;
};

std::optional<XmlDocument> LoadRoot(const std::filesystem::path& path, std::wstring_view root) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    XmlDocument doc;
    if (!doc.Load(path) || !doc.FindElement(root)) {
        return std::nullopt;
    }
    // Exchange files carry no document type. One that declares entities is
    // refused rather than read with its references left undecoded.
    const std::vector<XmlElementEntry>& index = doc.GetIndex();
    const std::size_t rootOffset = index[static_cast<std::size_t>(index[0].first_child)].offset;
    if (std::wstring_view(doc.GetText()).substr(0, rootOffset).find(L"<!DOCTYPE") !=
            std::wstring_view::npos ||
        !doc.EnterElement()) {
        return std::nullopt;
    }
    return doc;
}

// Reads the "item" children of the current element as steps. False when the
// file goes past a limit.
bool ReadSteps(XmlDocument& doc, std::vector<MacroRecordInfo>& steps, std::size_t& total) {
    doc.EnterElement();
    AttributeReader read(doc);
    while (doc.FindElement(L"item")) {
        if (steps.size() >= kMaxImportStepsPerMacro || ++total > kMaxImportSteps) {
            return false;
        }
        MacroRecordInfo step;
        step.type = read.Int(L"type");
        step.record_index = static_cast<int>(steps.size());
        step.desc = read.Text(L"desc");
        step.value = read.Int(L"value");
        step.delay_time = std::clamp(read.Int(L"delay_time"), 0, kMaxStepDelayMs);
        steps.push_back(std::move(step));
    }
    doc.LeaveElement();
    return !read.IsTooLong();
}

MacroInfo ReadMacroInfo(XmlDocument& doc, bool& ok) {
    AttributeReader read(doc);
    MacroInfo macro;
    macro.name = read.Text(L"name");
    macro.macro_id = read.Int(L"macro_id");
    macro.play_times = std::clamp(read.Int(L"times"), kMinPlayTimes, kMaxPlayTimes);
    macro.delay_type = read.Int(L"type");
    macro.delay_time = std::clamp(read.Int(L"delaytime"), 0, kMaxStepDelayMs);
    ok = !read.IsTooLong();
    return macro;
}

std::optional<FileProfile> ReadProfileFile(const std::filesystem::path& path) {
    std::optional<XmlDocument> doc = LoadRoot(path, L"profile");
    if (!doc) {
        return std::nullopt;
    }
    FileProfile file;
    std::size_t totalSteps = 0;
    while (doc->FindElement(L"macroinfo")) {
        if (file.macros.size() >= kMaxImportMacros) {
            return std::nullopt;
        }
        bool ok = false;
        FileMacro macro{ReadMacroInfo(*doc, ok), {}};
        doc->EnterElement();
        if (doc->FindElement(L"macroitems")) {
            ok = ReadSteps(*doc, macro.steps, totalSteps) && ok;
        }
        doc->LeaveElement();
        if (!ok) {
            return std::nullopt;
        }
        file.macros.push_back(std::move(macro));
    }

    // The assignments: "keyitems" after "profileinfo" among the root's
    // children, searched from the first child again.
    doc->Reparse();
    doc->FindElement(L"profile");
    doc->EnterElement();
    doc->FindElement(L"profileinfo");
    if (doc->FindElement(L"keyitems")) {
        doc->EnterElement();
        AttributeReader read(*doc);
        while (doc->FindElement(L"item")) {
            if (file.keys.size() >= kMaxImportKeyItems) {
                return std::nullopt;
            }
            KeyMacroInfo row;
            row.fn_layer = read.Int(L"fn_layer");
            row.key_code = read.Int(L"key_code");
            row.layout_value = read.Int(L"layout_value");
            row.layout_desc = read.Text(L"layout_desc");
            row.macro_type = read.Int(L"macro_type");
            row.macro_value = read.Int(L"macro_value");
            row.macro_value2 = read.Int(L"macro_value2");
            row.macro_value3 = read.Int(L"macro_value3");
            row.macro_desc = read.Text(L"macro_desc");
            // A key that no report can name is left out.
            if (row.key_code >= 1 && row.key_code <= kMaxKeyCode) {
                file.keys.push_back(std::move(row));
            }
        }
        if (read.IsTooLong()) {
            return std::nullopt;
        }
    }
    return file;
}

} // namespace

std::wstring ImportNameOf(const std::filesystem::path& path) {
    return ImportNameFromTitle(Common::Utf8ToWide(path.filename().string()));
}

ProfileImportResult ImportProfile(KeyboardDB& database, const std::filesystem::path& path) {
    ProfileImportResult result;
    std::optional<FileProfile> file = ReadProfileFile(path);
    if (!file) {
        return result;
    }
    std::vector<MacroInfo> existing;
    database.GetMacros(existing);

    KeyboardDB::Transaction transaction(database);
    if (!transaction.IsActive()) {
        return result;
    }
    std::map<int, int> idMap; // file macro id -> new macro id
    for (FileMacro& macro : file->macros) {
        const int fileId = macro.info.macro_id;
        const bool present = std::any_of(existing.begin(), existing.end(), [&](const MacroInfo& m) {
            return m.macro_id == fileId && m.name == macro.info.name;
        });
        if (present) {
            continue;
        }
        macro.info.link_count = 0;
        const int newId = AddMacroWithSteps(database, macro.info, std::move(macro.steps));
        if (newId <= 0) {
            return result;
        }
        // A later "macroinfo" with the same file id takes the mapping over.
        idMap[fileId] = newId;
        result.macros.push_back({macro.info.name, newId});
    }

    ProfileInfo profile;
    profile.name = ImportNameOf(path);
    const int profileId = database.AddProfile(profile);
    if (profileId <= 0) {
        return result;
    }
    for (KeyMacroInfo& row : file->keys) {
        if (row.macro_type == kAssignMacro) {
            if (auto found = idMap.find(row.macro_value); found != idMap.end()) {
                row.macro_value = found->second;
            }
        }
        row.profile = profileId;
        // A default row stores nothing by design; any other must be stored.
        const bool storesRow = row.macro_value != 0 || row.macro_value2 != 0;
        if (database.SaveKeyAssignment(row) <= 0 && storesRow) {
            return result;
        }
    }
    if (!transaction.Commit()) {
        return result;
    }
    result.ok = true;
    result.profile_id = profileId;
    result.name = profile.name;
    return result;
}

MacroImportResult ImportMacro(KeyboardDB& database, const std::filesystem::path& path) {
    MacroImportResult result;
    std::optional<XmlDocument> doc = LoadRoot(path, L"macro");
    if (!doc) {
        return result;
    }
    bool ok = true;
    MacroInfo info;
    info.play_times = kMinPlayTimes;
    if (doc->FindElement(L"macroinfo")) {
        info = ReadMacroInfo(*doc, ok);
    }
    // Steps only from a "macroitems" that follows "macroinfo" at the same
    // level (one inside "macroinfo", the profile layout, is not looked at).
    std::vector<MacroRecordInfo> steps;
    std::size_t total = 0;
    if (doc->FindElement(L"macroitems")) {
        ok = ReadSteps(*doc, steps, total) && ok;
    }
    if (!ok) {
        return result;
    }
    info.name = ImportNameOf(path);
    KeyboardDB::Transaction transaction(database);
    const int newId =
        transaction.IsActive() ? AddMacroWithSteps(database, info, std::move(steps)) : 0;
    if (newId <= 0 || !transaction.Commit()) {
        return result;
    }
    result.ok = true;
    result.macro_id = newId;
    result.name = info.name;
    return result;
}

} // namespace Quillon
