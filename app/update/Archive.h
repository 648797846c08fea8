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
//
// What an archive may expand to is bounded (ExtractLimits): an archive
// with too many items, an item larger than its bound or than what is left
// of the total, or an item whose data runs past its declared size stops the
// extraction, and every file it wrote is removed again. Item data is copied
// in blocks, never held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "app/update/FileHandle.h"

namespace Quillon {

// Bounds on one extraction. An update archive holds one installer or
// firmware tool (a few MiB to some tens of MiB) and perhaps a note or two;
// the defaults leave ample room for that while a small hostile or damaged
// archive (a "zip bomb") cannot fill the disk under the data folder or
// flood the download folder with entries.
struct ExtractLimits {
    static constexpr std::uint64_t kDefaultTotalBytes = std::uint64_t{512} << 20; // 512 MiB
    // The one program may take the whole total.
    static constexpr std::uint64_t kDefaultItemBytes = kDefaultTotalBytes;
    static constexpr std::size_t kDefaultItems = 256;

    std::uint64_t total_bytes = kDefaultTotalBytes; // data written for all items together
    std::uint64_t item_bytes = kDefaultItemBytes;   // data of one item
    std::size_t items = kDefaultItems;              // entries of any kind, skipped ones too
};

struct ExtractedFile {
    std::wstring path; // target folder + cleaned name, "/"-separated
    dev_t device = 0;
    ino_t inode = 0;
};

struct ExtractResult {
    bool opened = false; // false when the archive could not be read
    // The archive broke a bound of ExtractLimits: the extraction stopped and
    // removed every file it had written and the folders it had made (files
    // and folders_made are then empty).
    bool over_limit = false;
    std::vector<ExtractedFile> files;        // regular files written whole, latest per path
    std::vector<ExtractedFile> folders_made; // folders it made, in the order made
    std::vector<std::wstring> skipped;       // stored names of the items not extracted
    // The program asked for, held open (read-only) while the result lives
    // when the archive brought it, so that no other file can take its place
    // (or its inode number) unnoticed.
    std::wstring program;
    FileHandle program_file;
};

// Extracts every item of `archive` under `folder` (which must exist).
// `program` (folder + name) is the file the caller may start afterwards.
ExtractResult ExtractArchiveItems(const std::wstring& archive, const std::wstring& folder,
                                  const std::wstring& program = {},
                                  const ExtractLimits& limits = {});
// As above; false when the archive cannot be opened or breaks a bound.
bool ExtractArchive(const std::wstring& archive, const std::wstring& folder,
                    const ExtractLimits& limits = {});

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
