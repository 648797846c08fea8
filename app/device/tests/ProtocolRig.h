// A keyboard protocol wired to the simulated Q400 on a virtual clock, with a
// fresh database in a temporary folder and a main window made of plain
// fields. Shared by the protocol and connection tests.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/device/KeyboardProtocol.h"
#include "sim/SimHidBackend.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon::Testing {

// The virtual-key code of A, the key the macro tests record.
inline constexpr int kVkA = 65;

// Stands in for the main window with public fields that tests set before a call and read after it.
// The overrides only copy these fields or count calls, and they never touch a real window.
class FakeProtocolHost final : public ProtocolHost {
public:
    // Copies the four page fields into a fresh PageState and counts each call in captures. That
    // counter is mutable because this override is const.
    PageState CapturePageState() const override {
        ++captures;
        PageState state;
        state.profile = profile;
        state.light_mode = light_mode;
        state.light_option = option;
        state.connection_mode = connection_mode;
        return state;
    }
    bool IsMusicLevelShown() const override { return music_shown; }
    std::vector<KeyColour> GetLightViewColours() const override { return view; }
    // Recolours only keys already in view. A colour for a key code not in view is dropped. When
    // colours names the same key twice, the later entry wins, and duplicate key codes in view are
    // all changed.
    void SetLightViewColours(const std::vector<KeyColour>& colours) override {
        for (const KeyColour& colour : colours) {
            for (KeyColour& key : view) {
                if (key.key_code == colour.key_code) {
                    key.colour = colour.colour;
                }
            }
        }
    }
    // Paints every key in view with the one colour. An empty view stays empty, because keys are
    // never added here.
    void SetLightViewAllKeys(std::uint32_t colour) override {
        for (KeyColour& key : view) {
            key.colour = colour;
        }
    }
    // Counts calls so a test can check that a factory reset asked the window to refresh.
    void RefreshAfterFactoryReset() override { ++refreshes; }

    int profile = 1;
    int light_mode = 1;
    int option = 0;
    int connection_mode = 0;
    bool music_shown = true;
    std::vector<KeyColour> view;
    int refreshes = 0;
    mutable int captures = 0; // page states taken
};

// Lower-case, space-separated hex of the first `count` bytes.
inline std::string Hex(const std::vector<std::uint8_t>& bytes, std::size_t count = SIZE_MAX) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < count; ++i) {
        // Room for a space, two hex digits and the terminating NUL. For example, bytes 0a ff with
        // the default count give "0a ff".
        char hex[4];
        std::snprintf(hex, sizeof hex, i == 0 ? "%02x" : " %02x", bytes[i]);
        text += hex;
    }
    return text;
}

// Builds the whole device stack in its constructor, so each test starts from a fresh database with
// no transfers until Connect is called.
struct ProtocolRig {
    static constexpr int kQ400 = 201;
    static constexpr int kFamilyAType = 100;

    ProtocolRig()
        : keyboard(std::make_shared<SimKeyboard>(Q400Description(), clock)),
          manager(std::make_unique<SimHidBackend>(keyboard), clock),
          protocol(manager, database, definition, host) {
        // Creates the "db" subfolder of the temporary folder before OpenForKeyboard is given that
        // folder.
        std::filesystem::create_directories(folder.Path() / "db");
        database.OpenForKeyboard(folder.Path(), L"Q400");
        // One rule per product id 0x4A01 to 0x4A03, all of device type kQ400, numbered 0 to 2.
        manager.AddRule(0x37F1, 0x4A01, L"", kQ400, 0, L"0003:37F1:4A01");
        manager.AddRule(0x37F1, 0x4A02, L"", kQ400, 1, L"0003:37F1:4A02");
        manager.AddRule(0x37F1, 0x4A03, L"", kQ400, 2, L"0005:37F1:4A03");
        definition.current_device_type = kQ400;
    }

    // Plugs the keyboard in and scans, as the connection code does.
    void Connect(int mode) {
        // The scan, open and type selection run first. Transfers and clock pauses are cleared
        // last, so tests see only what their own later calls cause and not the scan's traffic.
        keyboard->Attach(mode);
        manager.CloseAll();
        manager.Scan();
        manager.SetOpen(true);
        manager.SetSelectedDeviceType(kQ400);
        host.connection_mode = mode;
        keyboard->ClearTransfers();
        clock.ClearPauses();
    }

    // What the keyboard received (or returned), oldest first.
    std::vector<SimTransfer> Sent(SimTransferKind kind) const {
        std::vector<SimTransfer> list;
        for (const SimTransfer& transfer : keyboard->Transfers()) {
            if (transfer.kind == kind) {
                list.push_back(transfer);
            }
        }
        return list;
    }
    // Each transfer as Hex text, cut to count bytes. For example, a transfer 01 02 03 with count 2
    // gives "01 02".
    std::vector<std::string> SentHex(SimTransferKind kind, std::size_t count = SIZE_MAX) const {
        std::vector<std::string> list;
        for (const SimTransfer& transfer : Sent(kind)) {
            list.push_back(Hex(transfer.bytes, count));
        }
        return list;
    }

    // ---- database fixtures ----
    void Assign(int key, int type, int value, int profile = 1) {
        KeyMacroInfo row;
        row.profile = profile;
        row.key_code = key;
        row.macro_type = type;
        row.macro_value = value;
        row.macro_value2 = 1; // keeps rows of value 0 stored
        database.SaveKeyAssignment(row);
    }
    struct Step {
        int type;
        int vk;
        int delay;
    };
    // Steps get record_index 0, 1, 2 in the given order under the id AddMacroFull returned.
    // delay_type is always 1 and the name is always "macro".
    int AddMacro(int play_times, const std::vector<Step>& steps) {
        MacroInfo macro;
        macro.play_times = play_times;
        macro.delay_type = 1;
        macro.name = L"macro";
        const int id = database.AddMacroFull(macro);
        int index = 0;
        for (const Step& step : steps) {
            MacroRecordInfo record;
            record.macro_id = id;
            record.type = step.type;
            record.record_index = index++;
            record.value = step.vk;
            record.delay_time = step.delay;
            database.AddMacroRecord(record);
        }
        return id;
    }
    // Every light row goes to profile 1; colorful defaults to 0.
    void AddLight(int mode, int brightness, int speed, int direction, int colorindex,
                  int color_value, int config_func, int colorful = 0) {
        LightInfo light;
        light.profile = 1;
        light.name = L"mode";
        light.mode = mode;
        light.brightness = brightness;
        light.speed = speed;
        light.direction = direction;
        light.colorful = colorful;
        light.colorindex = colorindex;
        light.color_value = color_value;
        light.config_func = config_func;
        database.AddLight(light);
    }

    // Members are built in declaration order. keyboard needs clock, manager needs keyboard and
    // clock, and protocol holds manager, database, definition and host, so all of these must stay
    // declared above protocol.
    QuillonTesting::TempDir folder;
    VirtualClock clock;
    std::shared_ptr<SimKeyboard> keyboard;
    HidDeviceManager manager;
    KeyboardDB database;
    KeyboardDef definition;
    FakeProtocolHost host;
    KeyboardProtocol protocol;
};

} // namespace Quillon::Testing
