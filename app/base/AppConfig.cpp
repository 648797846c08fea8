/*
 * Reads the device name from the program's XML configuration and hands it to the toolkit.
 */
#include "app/base/AppConfig.h"

#include "app/xml/XmlDocument.h"
#include "common/Installation.h"
#include "common/Utf.h"

namespace Quillon {

bool LoadDeviceName(const std::filesystem::path& configFile) {
    XmlDocument document;
    if (!document.Load(configFile)) {
        return false;
    }
    if (!document.FindElement(L"config") || !document.EnterElement() ||
        !document.FindElement(L"software")) {
        return false;
    }
    // Whatever GetAttribute returns is passed on, with no check for an empty name.
    Common::SetDeviceName(document.GetAttribute(L"name"));
    return true;
}

bool LoadDeviceName(const std::wstring& configFile) {
    return LoadDeviceName(std::filesystem::path(Common::WideToUtf8(configFile)));
}

} // namespace Quillon
