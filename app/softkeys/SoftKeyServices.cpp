/*
 * Builds the back ends chosen by the composition root. Simulated mode wires a recording device
 * into the simulated filter and keeps raw pointers to both for tests, while the struct's shared
 * and unique pointers own them. Real mode reads the vendor and product pairs from config.xml and
 * gives the same list to the evdev filter and to the driver setup.
 */
#include "app/softkeys/SoftKeyServices.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "app/softkeys/EvdevKeyFilter.h"
#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/SimKeyFilter.h"
#include "app/softkeys/UinputDevice.h"
#include "app/xml/XmlDocument.h"

namespace Quillon {

namespace {

constexpr int kHexBase = 16;

// A four-digit hexadecimal id; -1 when the text is not one.
int HexId(const std::wstring& text) {
    // Accepts one to four hex digits, so "37f1" and "1" are valid, while "" and "12345" give -1. A
    // valid result is never above 0xFFFF.
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](wchar_t c) { return std::iswxdigit(c) != 0; })) {
        return -1;
    }
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, kHexBase));
}

void AddId(std::vector<UsbIds>& ids, int vid, int pid) {
    // The linear scan keeps first-seen order and drops a pair repeated across modes or keyboards.
    for (const UsbIds& id : ids) {
        if (id.vid == vid && id.pid == pid) {
            return;
        }
    }
    ids.push_back({vid, pid});
}

} // namespace

std::vector<UsbIds> ReadKeyboardIds(const std::filesystem::path& config_file) {
    std::vector<UsbIds> ids;
    XmlDocument doc;
    // If any step fails the list comes back empty, the same as for an unreadable file.
    if (!doc.Load(config_file) || !doc.FindElement(L"config") || !doc.EnterElement() ||
        !doc.FindElement(L"device.info") || !doc.EnterElement()) {
        return ids;
    }
    // Each keyboard element is entered, its mode children are scanned, and then it is left, so the
    // next search continues among the siblings inside device.info. A mode whose vid or pid is
    // missing or invalid is skipped.
    while (doc.FindElement(L"keyboard")) {
        doc.EnterElement();
        while (doc.FindElement(L"mode")) {
            const int vid = HexId(doc.GetAttribute(L"vid"));
            const int pid = HexId(doc.GetAttribute(L"pid"));
            if (vid >= 0 && pid >= 0) {
                AddId(ids, vid, pid);
            }
        }
        doc.LeaveElement();
    }
    return ids;
}

SoftKeyServices CreateSoftKeyServices(SoftKeyBackend backend,
                                      const std::filesystem::path& program_folder) {
    SoftKeyServices services;
    if (backend == SoftKeyBackend::Simulated) {
        auto recording = std::make_shared<RecordingDevice>();
        auto filter = std::make_unique<SimKeyFilter>(recording);
        // The raw pointers are taken before ownership moves; they stay valid while the services
        // object holds device and filter.
        services.recordingDevice = recording.get();
        services.simulatedFilter = filter.get();
        services.device = std::move(recording);
        services.filter = std::move(filter);
        services.driver = std::make_unique<SimDriverSetup>();
        return services;
    }
    const std::filesystem::path config = program_folder / "config.xml";
    const std::vector<UsbIds> ids = ReadKeyboardIds(config);
    services.device = std::make_shared<UinputDevice>();
    // The filter receives services.device, so the device has to be created on the line before.
    services.filter = std::make_unique<EvdevKeyFilter>(ids, services.device);
    services.driver = std::make_unique<UinputDriverSetup>(
        ids, (program_folder / "driver" / "quillon-driver").string(), config.string());
    return services;
}

} // namespace Quillon
