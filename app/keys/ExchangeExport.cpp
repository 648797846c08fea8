// Writing profile and macro exchange files.
#include <vector>

#include "app/keys/ExchangeFiles.h"
#include "app/keys/KeyAssignments.h"
#include "app/xml/XmlDocument.h"

namespace Quillon {

namespace {

// Starts every exchange document. It is followed by the CR LF that separates lines.
constexpr std::wstring_view kDeclaration = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Adds the step items of `macroId` as children of the current element
// ("macroitems"); the cursor ends on that element again.
void AddSteps(KeyboardDB& database, XmlDocument& doc, int macroId) {
    std::vector<MacroRecordInfo> steps;
    database.GetMacroRecords(macroId, steps);
    // Steps are written in the order GetMacroRecords returns them. A macro with no steps leaves
    // the element childless.
    doc.EnterElement();
    for (const MacroRecordInfo& step : steps) {
        doc.AddElement(L"item");
        doc.SetAttribute(L"desc", step.desc);
        doc.SetIntAttribute(L"type", step.type);
        doc.SetIntAttribute(L"value", step.value);
        doc.SetIntAttribute(L"delay_time", step.delay_time);
    }
    doc.LeaveElement();
}

// withId is true only for profile documents. There, ImportProfile maps key rows whose macro_value
// equals this macro_id onto the newly added macro.
void SetMacroAttributes(XmlDocument& doc, const MacroInfo& macro, bool withId) {
    doc.SetAttribute(L"name", macro.name);
    if (withId) {
        doc.SetIntAttribute(L"macro_id", macro.macro_id);
    }
    doc.SetIntAttribute(L"times", macro.play_times);
    doc.SetIntAttribute(L"type", macro.delay_type);
    doc.SetIntAttribute(L"delaytime", macro.delay_time);
}

bool Save(const std::wstring& text, const std::filesystem::path& path) {
    // An empty text writes no file and reports failure. This is how a missing macro from
    // BuildMacroDocument becomes a failed export.
    if (text.empty()) {
        return false;
    }
    std::wstring log;
    unsigned flags = 0; // UTF-8 without mark
    return XmlDocument::SaveTextFile(path, text, log, flags);
}

} // namespace

// Produces a root "profile" holding "profileinfo", then "keyitems" with one "item" per layer-0
// row, then the "macroinfo" elements as further children of "profile".
std::wstring BuildProfileDocument(KeyboardDB& database, int profileId,
                                  const std::wstring& shownName) {
    XmlDocument doc;
    doc.SetText(kDeclaration);
    doc.AddElement(L"profile");
    doc.EnterElement();
    doc.AddElement(L"profileinfo");
    doc.SetAttribute(L"name", shownName);
    doc.AddElement(L"keyitems");
    doc.EnterElement();
    std::vector<KeyMacroInfo> rows;
    database.GetKeyAssignments(profileId, 0, rows);
    std::vector<int> macros;
    for (const KeyMacroInfo& row : rows) {
        doc.AddElement(L"item");
        doc.SetIntAttribute(L"fn_layer", row.fn_layer);
        doc.SetIntAttribute(L"key_code", row.key_code);
        doc.SetIntAttribute(L"layout_value", row.layout_value);
        doc.SetAttribute(L"layout_desc", row.layout_desc);
        doc.SetIntAttribute(L"macro_type", row.macro_type);
        doc.SetIntAttribute(L"macro_value", row.macro_value);
        doc.SetIntAttribute(L"macro_value2", row.macro_value2);
        doc.SetIntAttribute(L"macro_value3", row.macro_value3);
        doc.SetAttribute(L"macro_desc", row.macro_desc);
        // Macro ids are gathered in key-row order, duplicates included, so macro elements follow
        // the order of the keys.
        if (row.macro_type == kAssignMacro) {
            macros.push_back(row.macro_value);
        }
    }
    doc.LeaveElement();
    // One "macroinfo" per macro assignment, so a macro two keys play is
    // written twice. A macro that is gone gets none: an empty one would come
    // back as a nameless macro on import, while without it the key keeps
    // its value.
    for (int id : macros) {
        MacroInfo macro;
        if (!database.GetMacro(id, macro)) {
            continue;
        }
        doc.AddElement(L"macroinfo");
        SetMacroAttributes(doc, macro, true);
        // Entering "macroinfo" makes "macroitems" its child. Leaving afterwards returns the cursor
        // to the root's children, so the next "macroinfo" is added as a sibling.
        doc.EnterElement();
        doc.AddElement(L"macroitems");
        AddSteps(database, doc, id);
        doc.LeaveElement();
    }
    return doc.GetText();
}

std::wstring BuildMacroDocument(KeyboardDB& database, int macroId) {
    MacroInfo macro;
    // Ids of zero or below are refused before any lookup.
    if (macroId <= 0 || !database.GetMacro(macroId, macro)) {
        return {};
    }
    XmlDocument doc;
    doc.SetText(kDeclaration);
    doc.AddElement(L"macro");
    doc.EnterElement();
    doc.AddElement(L"macroinfo");
    SetMacroAttributes(doc, macro, false);
    // Unlike in a profile, "macroitems" here is a sibling of "macroinfo", which is the layout
    // ImportMacro reads.
    doc.AddElement(L"macroitems");
    AddSteps(database, doc, macroId);
    return doc.GetText();
}

bool ExportProfile(KeyboardDB& database, int profileId, const std::wstring& shownName,
                   const std::filesystem::path& path) {
    // A profile with no rows still yields declaration and elements, so it writes a file and can
    // return true.
    return Save(BuildProfileDocument(database, profileId, shownName), path);
}

bool ExportMacro(KeyboardDB& database, int macroId, const std::filesystem::path& path) {
    return Save(BuildMacroDocument(database, macroId), path);
}

} // namespace Quillon
