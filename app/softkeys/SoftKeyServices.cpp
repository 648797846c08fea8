#include "app/softkeys/SoftKeyServices.h"

#include "app/softkeys/EvdevKeyFilter.h"
#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/SimKeyFilter.h"
#include "app/softkeys/UinputDevice.h"

namespace Quillon {

std::vector<UsbIds> UsbIdsOf(const std::vector<DeviceRecord>& modes) {
    std::vector<UsbIds> ids;
    for (const DeviceRecord& mode : modes) {
        bool listed = false;
        for (const UsbIds& id : ids) {
            listed = listed || (id.vid == mode.vid && id.pid == mode.pid);
        }
        if (!listed && (mode.vid != 0 || mode.pid != 0)) {
            ids.push_back({mode.vid, mode.pid});
        }
    }
    return ids;
}

SoftKeyServices CreateSoftKeyServices(SoftKeyBackend backend,
                                      const std::vector<DeviceRecord>& modes,
                                      const std::filesystem::path& program_folder) {
    SoftKeyServices services;
    if (backend == SoftKeyBackend::Simulated) {
        auto recording = std::make_shared<RecordingDevice>();
        auto filter = std::make_unique<SimKeyFilter>(recording);
        services.recordingDevice = recording.get();
        services.simulatedFilter = filter.get();
        services.device = std::move(recording);
        services.filter = std::move(filter);
        services.driver = std::make_unique<SimDriverSetup>();
        return services;
    }
    const std::vector<UsbIds> ids = UsbIdsOf(modes);
    services.device = std::make_shared<UinputDevice>();
    services.filter = std::make_unique<EvdevKeyFilter>(ids, services.device);
    services.driver = std::make_unique<UinputDriverSetup>(
        ids, (program_folder / "driver" / "quillon-driver").string(),
        (program_folder / "config.xml").string());
    return services;
}

} // namespace Quillon
