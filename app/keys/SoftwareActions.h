// The software actions of key assignments of kinds 8 to 11 (launch a
// program, open a website, type a text, switch the key profile), run by the
// main window for a t_key_otherdata row id (message 1092). Planning reads
// the database; running hands the plan to the host's services.
#pragma once

#include <string>

#include "app/keys/MacroPlayback.h"
#include "app/keys/ProgramLauncher.h"
#include "app/storage/KeyboardDB.h"

namespace Quillon {

struct SoftwareAction {
    enum class Kind { None, OpenProgram, OpenAddress, TypeText, SwitchProfile };
    Kind kind = Kind::None;
    std::wstring target; // program path, address or text
    int profile = 0;     // SwitchProfile: the new key profile
};

// What row `otherId` asks for. A missing row, an empty text to type or a
// profile that is not a positive decimal number plan nothing.
SoftwareAction PlanSoftwareAction(KeyboardDB& database, int otherId);

// The address a website action opens: "www." + text when the text names
// neither "www." nor an http or https scheme, else the text as it is.
std::wstring WebsiteAddress(const std::wstring& text);

// What the main window provides to carry actions out.
class SoftwareActionHost {
public:
    virtual ~SoftwareActionHost() = default;
    virtual ProgramLauncher& GetLauncher() = 0;
    virtual ClipboardPort& GetClipboard() = 0;
    virtual MacroOutput& GetKeyOutput() = 0;
    // The key page shows profile `profile`; the list's selection, the active
    // mark and the key filter stay as they are.
    virtual void SwitchKeyProfile(int profile) = 0;
};

void RunSoftwareAction(const SoftwareAction& action, SoftwareActionHost& host);

} // namespace Quillon
