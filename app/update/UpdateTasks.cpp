/*
 * Runs the update tasks. A version check fetches base + "version" through the HttpTransfer, stores
 * the answer under m_lock for the getters, and compares it with the installed software version or
 * the keyboard's firmware number. A newer software version goes straight to DownloadAndStart,
 * which downloads the archive over https into the download folder, extracts it, starts the named
 * program and has the host end this process. A newer firmware only marks the button and queues its
 * download task. The shipped-tool task closes the keyboard before starting the tool and reconnects
 * it after a pause when the start fails.
 */
#include "app/update/UpdateTasks.h"

#include <cwctype>
#include <sys/stat.h>
#include <unistd.h>

#include "app/base/AppPaths.h"
#include "app/base/Launch.h"
#include "app/device/KeyboardDef.h"
#include "app/device/TaskPoster.h"
#include "app/update/Archive.h"
#include "app/update/Versions.h"
#include "common/Log.h"
#include "common/Utf.h"

namespace Quillon {

namespace {

constexpr const wchar_t* kVersionQuery = L"version";
constexpr const wchar_t* kArchiveSeparator = L"//";
// The program folder ends with "/", so the tool path is that folder + "firmware/" + the file name.
constexpr const wchar_t* kFirmwareFolder = L"firmware/";

bool IsHttps(const std::wstring& url) {
    static constexpr std::wstring_view kScheme = L"https://";
    // An address shorter than the scheme, including an empty one, cannot be https.
    if (url.size() < kScheme.size())
        return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (static_cast<wchar_t>(std::towlower(url[i])) != kScheme[i])
            return false;
    }
    return true;
}

// A firmware file name from the layout names one file of the firmware folder.
bool IsPlainFileName(const std::wstring& name) {
    // Rejects "." and "..", any slash or backslash and embedded null characters, so the name
    // appended to the firmware folder stays a single entry of that folder and is not cut short
    // when converted to a C string.
    return !name.empty() && name != L"." && name != L".." &&
           name.find_first_of(L"/\\") == std::wstring::npos &&
           name.find(L'\0') == std::wstring::npos;
}

// A missing path, a folder, or a path stat cannot reach all give false; stat follows symbolic
// links.
bool IsRegularFile(const std::wstring& path) {
    struct stat status {};
    return ::stat(Common::WideToUtf8(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

// Copies the four address and version fields from the definition as they are and fills both
// folders from the program's path functions; nothing is validated here.
UpdateSources UpdateSourcesFrom(const KeyboardDef& definition) {
    UpdateSources sources;
    sources.upgrade_url = definition.upgrade_url;
    sources.software_version = definition.software_version;
    sources.firmware_url = definition.firmware_url;
    sources.firmware_file = definition.firmware_file;
    sources.program_folder = GetProgramFolder();
    sources.download_folder = GetDownloadFolder();
    return sources;
}

// _exit skips static destructors and atexit handlers, so none of this process's cleanup runs once
// the installer or tool has been started.
void UpdateHost::EndProgram() {
    ::_exit(0);
}

UpdateTasks::UpdateTasks(UpdateHost& host, HttpClient& client, Clock& clock)
    : m_host(host), m_clock(clock), m_transfer(client) {}

std::wstring UpdateTasks::SoftwareArchiveName(const std::wstring& version) {
    return L"Keyboard-Software-" + version + L".zip";
}

std::wstring UpdateTasks::SoftwareInstallerName(const std::wstring& version) {
    return L"Keyboard-Software-" + version;
}

std::wstring UpdateTasks::FirmwareArchiveName(const std::wstring& version) {
    return L"FirmwareUpdateTool-" + version + L".zip";
}

std::wstring UpdateTasks::FirmwareToolName(const std::wstring& version) {
    return L"FirmwareUpdateTool-" + version;
}

std::wstring UpdateTasks::GetServerSoftwareVersion() const {
    std::lock_guard lock(m_lock);
    return m_serverSoftwareVersion;
}

std::wstring UpdateTasks::GetServerFirmwareVersion() const {
    std::lock_guard lock(m_lock);
    return m_serverFirmwareVersion;
}

bool UpdateTasks::DidSoftwareCheckFail() const {
    std::lock_guard lock(m_lock);
    return m_softwareCheckFailed;
}

// Only a failed read is logged as a device fault; a stopped transfer or a missing session returns
// empty without a log. A complete answer that VersionFromAnswer rejects is logged as an input
// fault. In every case an empty result means there is no usable version.
std::wstring UpdateTasks::FetchVersion(const std::wstring& base) {
    std::wstring answer;
    const int status = m_transfer.FetchText(base + kVersionQuery, answer);
    if (status != kTransferComplete) {
        if (status == kTransferFailed)
            Common::LogDeviceFault("update: version check at " + Common::WideToUtf8(base) +
                                   " failed");
        return {};
    }
    std::wstring version = VersionFromAnswer(answer);
    if (version.empty())
        Common::LogInputFault("update: the version answer of " + Common::WideToUtf8(base) +
                              " names no version");
    return version;
}

void UpdateTasks::CheckSoftwareVersion() {
    const UpdateSources sources = m_host.GetUpdateSources();
    const std::wstring version = FetchVersion(sources.upgrade_url);
    {
        // The failure flag is updated on every check, but a failed check keeps the last good
        // version, so the getter still returns the earlier server answer.
        std::lock_guard lock(m_lock);
        m_softwareCheckFailed = version.empty();
        if (!version.empty())
            m_serverSoftwareVersion = version;
    }
    if (version.empty())
        return;
    // Nothing happens when the installed version is as new or newer; versions with different part
    // counts are padded before comparing.
    if (!IsServerVersionNewer(sources.software_version, version))
        return;
    // The update runs at once; when it could not start, the button offers it.
    if (!DownloadAndStart(sources, sources.upgrade_url, SoftwareArchiveName(version),
                          SoftwareInstallerName(version)))
        m_host.MarkSoftwareUpdate();
}

void UpdateTasks::CheckFirmwareVersion() {
    {
        // Cleared before the fetch, so a failed check leaves the getter empty instead of holding
        // an older answer.
        std::lock_guard lock(m_lock);
        m_serverFirmwareVersion.clear();
    }
    const UpdateSources sources = m_host.GetUpdateSources();
    const std::wstring version = FetchVersion(sources.firmware_url);
    if (version.empty())
        return;
    {
        std::lock_guard lock(m_lock);
        m_serverFirmwareVersion = version;
    }
    std::uint16_t firmware = 0;
    if (!m_host.QueryFirmwareVersion(firmware))
        return;
    // The firmware counts as its hex digits read as decimal, and the server answer as its leading
    // decimal number. For example, firmware 0x0105 gives 105, so an answer of "106" or "106.2"
    // marks the update, while "105" does not.
    if (FirmwareNumber(firmware) < LeadingNumber(version)) {
        // Unlike the software check, the firmware download does not run here; it is only queued as
        // its own task after the button is marked.
        m_host.MarkFirmwareUpdate();
        m_host.QueueTask(kTaskFirmwareDownload);
    }
}

void UpdateTasks::DownloadSoftwareUpdate() {
    const UpdateSources sources = m_host.GetUpdateSources();
    // Uses the version stored by the last software check, so this task relies on an earlier check
    // having produced an answer.
    const std::wstring version = GetServerSoftwareVersion();
    DownloadAndStart(sources, sources.upgrade_url, SoftwareArchiveName(version),
                     SoftwareInstallerName(version));
}

void UpdateTasks::DownloadFirmwareUpdate() {
    const UpdateSources sources = m_host.GetUpdateSources();
    const std::wstring version = GetServerFirmwareVersion();
    DownloadAndStart(sources, sources.firmware_url, FirmwareArchiveName(version),
                     FirmwareToolName(version));
}

bool UpdateTasks::DownloadAndStart(const UpdateSources& sources, const std::wstring& base,
                                   const std::wstring& archive, const std::wstring& program) {
    // What is started must come over verified TLS.
    const std::wstring url = base + kArchiveSeparator + archive;
    // Checked on the full address, so a base that is not https stops here, before any folder is
    // made or any file is removed.
    if (!IsHttps(url)) {
        Common::LogInputFault("update: " + Common::WideToUtf8(url) +
                              " is no https address; nothing is downloaded");
        return false;
    }
    if (!EnsureDirectory(sources.download_folder)) {
        Common::LogDeviceFault("update: cannot make the download folder " +
                               Common::WideToUtf8(sources.download_folder));
        return false;
    }
    const std::wstring folder = sources.download_folder;
    // The download folder ends with "/", so the archive name is appended directly.
    const std::wstring archive_path = folder + archive;
    ::unlink(Common::WideToUtf8(archive_path).c_str());
    // The lambda forwards each progress value to the host from the task runner's thread, where the
    // transfer runs.
    const int status = m_transfer.DownloadFile(
        url, archive_path, [this](int value) { m_host.PostDownloadProgress(value); });
    // Only a whole download is kept under the archive's name; a failed,
    // partial or stopped one leaves nothing to extract or start.
    if (status != kTransferComplete) {
        if (status == kTransferFailed)
            Common::LogDeviceFault("update: download of " + Common::WideToUtf8(url) + " failed");
        return false;
    }
    const std::wstring program_path = folder + program;
    const ExtractResult extracted = ExtractArchiveItems(archive_path, folder, program_path);
    // The archive is removed only when extraction could open it; an archive that would not open
    // stays in the download folder.
    if (extracted.opened)
        ::unlink(Common::WideToUtf8(archive_path).c_str());
    // The start decision receives the extraction result together with the expected program path,
    // so only the executable this extraction wrote is a candidate.
    if (!StartExtractedProgram(extracted, program_path)) {
        Common::LogInputFault("update: " + Common::WideToUtf8(program) + " from " +
                              Common::WideToUtf8(archive) + " was not started");
        return false;
    }
    // Reached only after a successful start; with the default host, _exit means the return below
    // never runs.
    m_host.EndProgram();
    return true;
}

std::wstring ShippedFirmwareTool(const UpdateSources& sources) {
    // A layout name that is not a plain file name, or a path that is not a regular file, gives
    // empty, and task 16 then does nothing.
    if (!IsPlainFileName(sources.firmware_file))
        return {};
    std::wstring tool = sources.program_folder + kFirmwareFolder + sources.firmware_file;
    return IsRegularFile(tool) ? tool : std::wstring{};
}

void UpdateTasks::StartFirmwareTool() {
    const std::wstring tool = ShippedFirmwareTool(m_host.GetUpdateSources());
    if (tool.empty())
        return;
    // The keyboard is closed first so the tool can open its interfaces; after a successful start
    // this program ends without reopening them.
    m_host.CloseKeyboard();
    if (StartProgram(tool)) {
        m_host.EndProgram();
        return;
    }
    // After a failed start, waits kToolRetryDelayMs (2000 ms) through the injectable clock and
    // then reconnects the keyboard, so the program keeps working without the tool.
    m_clock.SleepMs(kToolRetryDelayMs);
    m_host.ReconnectKeyboard();
}

} // namespace Quillon
