// Profile and macro exchange files: one profile with its key assignments and
// the macros they play, or one macro, as UTF-8 XML without byte-order mark,
// one element per CR LF line.
//
// Imported files are untrusted. A file that cannot be read, is not well
// formed, has the wrong root element, or goes past the limits below imports
// nothing; what is imported goes in as one database transaction, so a
// failure half-way leaves the database as it was. Nothing but the database
// is written by an import.
//
// Any thread; the database serialises its statements, and an import holds
// its lock for the whole transaction.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/storage/KeyboardDB.h"

namespace Quillon {

// File dialog filters (label, pattern).
inline constexpr const wchar_t* kExportProfileFilter = L"Profile (*.xml)";
inline constexpr const wchar_t* kImportProfileFilter = L"Custom Key (*.xml)";
inline constexpr const wchar_t* kExportMacroFilter = L"Macro (*.xml)";
inline constexpr const wchar_t* kImportMacroFilter = L"Macros (*.xml)";
inline constexpr const wchar_t* kExchangeFilePattern = L"*.xml";

// Limits of an imported file; a file past any of them is refused whole.
inline constexpr std::size_t kMaxImportKeyItems = 1024;
inline constexpr std::size_t kMaxImportMacros = 1024;
inline constexpr std::size_t kMaxImportStepsPerMacro = 20000;
inline constexpr std::size_t kMaxImportSteps = 200000;
inline constexpr std::size_t kMaxImportTextLength = 4096;

// ---- export ----

// The document text of profile `profileId` named `shownName` (the list's
// text), with its layer-0 assignments and, for each macro assignment in
// order, the macro and its steps.
std::wstring BuildProfileDocument(KeyboardDB& database, int profileId,
                                  const std::wstring& shownName);
// The document text of macro `macroId` with its stored name; empty when
// there is no such macro.
std::wstring BuildMacroDocument(KeyboardDB& database, int macroId);
// Write the documents to `path`, exactly as the save dialog returned it.
bool ExportProfile(KeyboardDB& database, int profileId, const std::wstring& shownName,
                   const std::filesystem::path& path);
bool ExportMacro(KeyboardDB& database, int macroId, const std::filesystem::path& path);

// ---- import ----

// The name an import gives: the file's name cut before its first ".". A
// file name that is not UTF-8 keeps its readable part (bad bytes become
// U+FFFD).
std::wstring ImportNameOf(const std::filesystem::path& path);

struct ImportedMacro {
    std::wstring name;
    int id = 0;
};

struct ProfileImportResult {
    bool ok = false;
    int profile_id = 0;
    std::wstring name;                 // the profile list item's text
    std::vector<ImportedMacro> macros; // added to the macro list, in order
};

// Adds the file's macros (those not already present under the same name and
// id) and a new profile named after the file with the file's assignments,
// macro ids mapped to the new macros. The caller adds the list items,
// selects the profile, makes it active and re-arms the key filter.
ProfileImportResult ImportProfile(KeyboardDB& database, const std::filesystem::path& path);

struct MacroImportResult {
    bool ok = false;
    int macro_id = 0;
    std::wstring name; // the macro list item's text (unselected)
};

// Adds the file's macro, named after the file, with its steps.
MacroImportResult ImportMacro(KeyboardDB& database, const std::filesystem::path& path);

} // namespace Quillon
