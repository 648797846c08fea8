// The keyboard definition's start-up load for the command-line driver, as
// the window runs it: config.xml's modes become match rules of the HID
// device manager, the start-up model's layout loads, its database opens in
// the driver's data folder, and the rest is printed, one line per item. Key
// items are only counted.
//
// The driver's one thread.
#pragma once

#include <filesystem>
#include <ostream>

#include "app/device/HidDeviceManager.h"
#include "app/device/KeyboardDef.h"
#include "app/storage/KeyboardDB.h"

namespace Quillon {

struct ConsoleLoadResult {
    int key_items = 0; // key items the layout placed on the key assignment view
};

ConsoleLoadResult LoadDefinitionToConsole(std::ostream& out,
                                          const std::filesystem::path& program_folder,
                                          const std::filesystem::path& data_folder,
                                          KeyboardDef& definition, HidDeviceManager& manager,
                                          KeyboardDB& database);

} // namespace Quillon
