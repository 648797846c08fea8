// Extraction of a downloaded update archive (ZIP) into the download folder.
//
// Every item lands inside the target folder or not at all: names are first
// cleaned as the update archives expect (drive letters, leading separators
// and "\..\"-style steps dropped), and an item whose cleaned name still
// climbs out (a remaining ".." step), names nothing, is a link or a special
// file, or would be written through an existing link is skipped. "\" counts
// as a separator like "/". A file whose data or checksum is bad is removed
// again. The files written are listed, so the caller can tell a program
// this extraction wrote from anything else in the folder.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "app/update/FileHandle.h"

namespace Quillon {

struct ExtractedFile {
    std::wstring path; // target folder + cleaned name, "/"-separated
    dev_t device = 0;
    ino_t inode = 0;
};

struct ExtractResult {
    bool opened = false;               // false when the archive could not be read
    std::vector<ExtractedFile> files;  // regular files written whole, latest per path
    std::vector<std::wstring> skipped; // stored names of the items not extracted
    // The program asked for, held open (read-only) while the result lives
    // when the archive brought it, so that no other file can take its place
    // (or its inode number) unnoticed.
    std::wstring program;
    FileHandle program_file;
};

// Extracts every item of `archive` under `folder` (which must exist).
// `program` (folder + name) is the file the caller may start afterwards.
ExtractResult ExtractArchiveItems(const std::wstring& archive, const std::wstring& folder,
                                  const std::wstring& program = {});
// As above; false only when the archive cannot be opened.
bool ExtractArchive(const std::wstring& archive, const std::wstring& folder);

// The update archives' clean-up of a stored item name, repeated until
// nothing applies: a leading drive letter and colon is dropped, a leading
// "\" or "/" is dropped, and from the first "\..\", "\../", "/../" or
// "/..\" on, the name continues after it. At most 260 characters are kept.
std::wstring CleanItemName(const std::wstring& stored);

// The components of a cleaned name ("/" and "\" both separate; empty and
// "." components dropped), or none when a ".." remains or nothing does.
std::vector<std::wstring> SafeItemComponents(const std::wstring& cleaned);

// Starts `program` when it is the regular file `extracted` holds (the
// same file, not one put in its place since): the file is made executable
// for its owner and started directly, without a shell and without waiting
// for it. False when it is not such a file or cannot be started.
bool StartExtractedProgram(const ExtractResult& extracted, const std::wstring& program);

} // namespace Quillon
