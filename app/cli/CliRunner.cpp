/*
 * Turns a parsed command-line command into reads and writes on the keyboard database and the
 * session's light logic, and builds the plain or JSON text each command prints. RunCommandLine
 * parses the words and hands the command to a fresh CommandRunner, whose Run dispatches on the
 * verb to one method per command. Profiles and macros are found by exact name, then by number.
 * Effects are found by name without ASCII case, then by mode number, and keys by name without
 * ASCII case. Options are checked against the effect's feature bits and the keyboard's ranges
 * before the first light write. After a change the session is asked to refresh the affected pages,
 * and light changes end with FlushTasks.
 */
#include "app/cli/CliRunner.h"

#include "app/base/Language.h"
#include "app/base/UIText.h"
#include "app/device/HidDeviceManager.h"
#include "app/device/LightFeatures.h"
#include "app/keys/ExchangeFiles.h"
#include "app/keys/ProfileList.h"
#include "app/session/BoundPrograms.h"
#include "app/session/KeyboardSession.h"
#include "app/session/SessionLight.h"
#include "app/storage/KeyboardDB.h"
#include "app/update/Versions.h"
#include "common/Utf.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace Quillon {

namespace {

// UI text of the profile word (default profile names).
constexpr int kTextProfileWord = 65;
// Light settings always belong to profile 1, whatever the key profile is.
constexpr int kLightProfile = 1;
// DListBox's notification of a row chosen: what the light page's list
// sends when an effect is clicked.
constexpr int kRowChosen = 2;

using Wide = std::wstring;

std::string Utf8(const Wide& text) {
    return Common::WideToUtf8(text);
}

// Sizes are compared first so std::equal never reads past b; each char goes to std::tolower as
// unsigned char, since a negative char value is undefined there. Used for effect and key names, so
// "Red" matches "red".
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Accepts only a whole, positive decimal int: "0", "-3", "+5", "12abc", an empty string and values
// beyond int's range all give none, so a word such as "3rd" is never taken as a number.
std::optional<int> AsNumber(std::string_view text) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value <= 0) {
        return std::nullopt;
    }
    return value;
}

// The command line's colours are RRGGBB; the light logic keeps 0x00BBGGRR.
std::uint32_t FromRgb(std::uint32_t rgb) {
    // Swaps the outer bytes and keeps the middle one: 0x112233 (R 11, G 22, B 33) becomes
    // 0x332211; any bits above the low 24 are dropped.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// An item found by name or by number (exact name first, then the number);
// the refusal when none or several match.
template <class Item, class NameOf, class IdOf>
std::optional<CliAnswer> Find(const std::vector<Item>& items, const std::string& wanted,
                              std::string_view what, NameOf name_of, IdOf id_of, Item& found) {
    // The first item with the exact name is kept, and matches keeps counting so a second item with
    // the same name is caught; names are compared byte for byte, with no case folding.
    int matches = 0;
    for (const Item& item : items) {
        if (name_of(item) == wanted && matches++ == 0) {
            found = item;
        }
    }
    // An ambiguous name is refused rather than resolved to one item, and the message asks for the
    // number instead.
    if (matches > 1) {
        return CliAnswer::Fail(CliStatus::NotFound, "more than one " + std::string(what) +
                                                        " is named " + wanted +
                                                        "; give its number");
    }
    if (matches == 1) {
        return std::nullopt;
    }
    // The number is tried only when no name matched, so with profiles "Work" (id 2) and "2" (id 5)
    // the word "2" finds id 5; the first item with that id is taken.
    if (const std::optional<int> id = AsNumber(wanted)) {
        for (const Item& item : items) {
            if (id_of(item) == *id) {
                found = item;
                return std::nullopt;
            }
        }
    }
    return CliAnswer::Fail(CliStatus::NotFound, "no such " + std::string(what) + ": " + wanted);
}

// The language and the profile word are set before Rebuild so the items carry the names the list
// shows, default names included; the list is rebuilt from the database on every call.
std::vector<ProfileItem> ProfileItems(ProfileList& list) {
    list.SetLanguage(GetCurrentLanguage(), LoadUIText(kTextProfileWord));
    list.Rebuild();
    return list.GetItems();
}

// The profile the list shows as `name` (or numbers `name`).
std::optional<CliAnswer> FindProfile(const std::string& name, ProfileItem& found) {
    ProfileList list(KeyboardDB::Instance());
    return Find(
        ProfileItems(list), name, "profile", [](const ProfileItem& i) { return Utf8(i.text); },
        [](const ProfileItem& i) { return i.id; }, found);
}

// Macros come straight from the database and are matched by their name, then by macro_id.
std::optional<CliAnswer> FindMacro(const std::string& name, MacroInfo& found) {
    std::vector<MacroInfo> macros;
    KeyboardDB::Instance().GetMacros(macros);
    return Find(
        macros, name, "macro", [](const MacroInfo& m) { return Utf8(m.name); },
        [](const MacroInfo& m) { return m.macro_id; }, found);
}

// Any mode other than 0, 1 or 2 prints "none", the same word Status uses when no keyboard is
// connected.
std::string ConnectionText(int mode) {
    switch (mode) {
    case 0:
        return "cable";
    case 1:
        return "receiver";
    case 2:
        return "bluetooth";
    default:
        return "none";
    }
}

// Busy while a device task is queued or running: a write the window or an
// earlier command started has not ended.
std::optional<CliAnswer> CheckKeyboard(KeyboardSession& session) {
    // Connection is tested first, so an absent keyboard reports NoKeyboard rather than Busy.
    if (!session.IsConnected()) {
        return CliAnswer::Fail(CliStatus::NoKeyboard, "no keyboard is connected");
    }
    if (!session.IsIdle()) {
        return CliAnswer::Fail(CliStatus::Busy, "the keyboard is busy; try again");
    }
    return std::nullopt;
}

} // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

CliAnswer RunCommandLine(KeyboardSession& session, const std::vector<std::string>& args,
                         const std::string& working_folder) {
    // A parse that yields no command becomes a Usage failure carrying the parser's message, and
    // nothing runs.
    const CliParse parse = ParseCommandLine(args, working_folder);
    if (!parse.command) {
        return CliAnswer::Fail(CliStatus::Usage, parse.error);
    }
    return CommandRunner(session).Run(*parse.command);
}

// Operands are read with at(), so the parser must supply as many as each verb uses; a shorter list
// throws std::out_of_range rather than reading past the end.
CliAnswer CommandRunner::Run(const CliCommand& command) {
    const std::vector<std::string>& operands = command.operands;
    switch (command.verb) {
    case CliVerb::Help:
        return {CliStatus::Ok, HelpText(), {}};
    case CliVerb::Version:
        return {CliStatus::Ok, VersionText(), {}};
    case CliVerb::ProfileList:
        return ListProfiles(command.json);
    case CliVerb::ProfileUse:
        return UseProfile(operands.at(0));
    case CliVerb::ProfileExport:
        return ExportProfile(operands.at(0), operands.at(1));
    case CliVerb::ProfileImport:
        return ImportProfile(operands.at(0));
    case CliVerb::ProfileBind:
        return BindProfile(operands.at(0), operands.at(1));
    case CliVerb::ProfileUnbind:
        // Unbinding is binding to an empty class, which BindProfile treats as clearing every
        // program from that profile.
        return BindProfile(operands.at(0), std::string());
    case CliVerb::MacroList:
        return ListMacros(command.json);
    case CliVerb::MacroExport:
        return ExportMacro(operands.at(0), operands.at(1));
    case CliVerb::MacroImport:
        return ImportMacro(operands.at(0));
    case CliVerb::LightList:
        return ListEffects(command.json);
    case CliVerb::LightSet:
        return SetEffect(operands.at(0), command.light);
    case CliVerb::LightKey:
        return SetKeyColours(command.keys);
    case CliVerb::Status:
        return Status(command.json);
    case CliVerb::ServerOn:
    case CliVerb::ServerOff:
        // Both server verbs share one method, which is told whether the verb was ServerOn.
        return SwitchLightingServer(command.verb == CliVerb::ServerOn);
    }
    // Reached only for a verb value outside the cases above.
    return CliAnswer::Fail(CliStatus::Usage, "unknown command");
}

// ---- profiles ----

CliAnswer CommandRunner::ListProfiles(bool json) {
    // Names and order come from the profile list; bound programs come from the raw database rows,
    // matched by profile id. A profile with no row gets an empty string from the map.
    KeyboardDB& db = KeyboardDB::Instance();
    ProfileList list(db);
    const std::vector<ProfileItem> items = ProfileItems(list);
    std::vector<ProfileInfo> rows;
    db.GetProfiles(rows);
    std::map<int, Wide> apps;
    for (const ProfileInfo& row : rows) {
        apps[row.profile] = row.app;
    }
    const int current = m_session.GetKeyProfile();
    std::string out = json ? "[" : "";
    for (const ProfileItem& item : items) {
        const std::vector<std::string> programs = ParseBoundPrograms(apps[item.id]);
        if (json) {
            // A comma is needed only once something follows the opening "[", that is, when out is
            // longer than one character.
            out += out.size() > 1 ? "," : "";
            out += "{\"id\":" + std::to_string(item.id) +
                   ",\"name\":" + JsonString(Utf8(item.text)) +
                   ",\"current\":" + (item.id == current ? "true" : "false") + ",\"programs\":[";
            for (std::size_t i = 0; i < programs.size(); ++i) {
                out += (i ? "," : "") + JsonString(programs[i]);
            }
            out += "]}";
        } else {
            // Text rows look like "* 1\tWork\teditor": "* " marks the current key profile, two
            // spaces mark the others, and each bound program follows after a tab.
            out += (item.id == current ? "* " : "  ") + std::to_string(item.id) + "\t" +
                   Utf8(item.text);
            for (const std::string& program : programs) {
                out += "\t" + program;
            }
            out += "\n";
        }
    }
    if (json) {
        out += "]\n";
    }
    return {CliStatus::Ok, out, {}};
}

CliAnswer CommandRunner::UseProfile(const std::string& name) {
    ProfileItem item;
    if (std::optional<CliAnswer> refused = FindProfile(name, item)) {
        return *refused;
    }
    // A false return from the session is reported as a database refusal.
    if (!m_session.UseProfile(item.id, true)) {
        return CliAnswer::Fail(CliStatus::Failed, "the database did not take the change");
    }
    return {CliStatus::Ok, {}, {}};
}

CliAnswer CommandRunner::ExportProfile(const std::string& name, const std::string& file) {
    ProfileItem item;
    if (std::optional<CliAnswer> refused = FindProfile(name, item)) {
        return *refused;
    }
    // The export gets the profile's id and also the name the list shows for it.
    if (!Quillon::ExportProfile(KeyboardDB::Instance(), item.id, item.text, file)) {
        return CliAnswer::Fail(CliStatus::Failed, "cannot write " + file);
    }
    return {CliStatus::Ok, {}, {}};
}

CliAnswer CommandRunner::ImportProfile(const std::string& file) {
    KeyboardDB& db = KeyboardDB::Instance();
    ProfileList list(db);
    // The count is checked before importing, so with kMaxProfiles or more profiles the file is
    // refused and nothing is written.
    if (ProfileItems(list).size() >= static_cast<std::size_t>(kMaxProfiles)) {
        return CliAnswer::Fail(CliStatus::Failed,
                               "there are already " + std::to_string(kMaxProfiles) + " profiles");
    }
    const ProfileImportResult result = Quillon::ImportProfile(db, file);
    if (!result.ok) {
        return CliAnswer::Fail(CliStatus::Failed,
                               "not a profile file that can be imported: " + file);
    }
    // As the key page does with an imported profile: it becomes the
    // current and the active one.
    list.AddImported(result.name, result.profile_id);
    m_session.UseProfile(result.profile_id, true);
    // Both the key page and the macro page reload, so a running window shows the imported profile.
    m_session.RefreshPages(KeyboardDef::kPageKeys | KeyboardDef::kPageMacro);
    return {CliStatus::Ok, Utf8(result.name) + "\n", {}};
}

// A class goes to one profile: binding it moves it from any other. An
// empty class unbinds the profile from every program.
CliAnswer CommandRunner::BindProfile(const std::string& name, const std::string& window_class) {
    ProfileItem item;
    if (std::optional<CliAnswer> refused = FindProfile(name, item)) {
        return *refused;
    }
    // All rows are read before the transaction opens and are then rewritten inside it; a failed
    // write returns before Commit is reached.
    KeyboardDB& db = KeyboardDB::Instance();
    std::vector<ProfileInfo> rows;
    db.GetProfiles(rows);
    KeyboardDB::Transaction transaction(db);
    for (const ProfileInfo& row : rows) {
        std::vector<std::string> classes = ParseBoundPrograms(row.app);
        const std::size_t before = classes.size();
        // For the chosen profile an empty class clears all its programs; every other row only
        // loses window_class if it has it, so a class never stays bound to two profiles.
        if (row.profile == item.id && window_class.empty()) {
            classes.clear();
        } else {
            std::erase(classes, window_class);
        }
        // The class is appended after the erase, so rebinding a class to its own profile keeps one
        // copy, now at the end.
        if (row.profile == item.id && !window_class.empty()) {
            classes.push_back(window_class);
        }
        // A row is written only when its list changed, but the chosen profile's row is always
        // written. Example: "editor" bound to profile 3 and now bound to 5; row 3 shrinks and is
        // written, row 5 gets "editor" appended, and other rows are left alone.
        if ((classes.size() != before || row.profile == item.id) &&
            !db.SetProfileApp(row.profile, JoinBoundPrograms(classes))) {
            return CliAnswer::Fail(CliStatus::Failed, "the database did not take the change");
        }
    }
    if (!transaction.Commit()) {
        return CliAnswer::Fail(CliStatus::Failed, "the database did not take the change");
    }
    m_session.RefreshPages(KeyboardDef::kPageKeys);
    return {CliStatus::Ok, {}, {}};
}

// ---- macros ----

CliAnswer CommandRunner::ListMacros(bool json) {
    std::vector<MacroInfo> macros;
    KeyboardDB::Instance().GetMacros(macros);
    std::string out = json ? "[" : "";
    for (const MacroInfo& macro : macros) {
        if (json) {
            // Same comma rule as the profile list; text rows are the macro id, a tab and the name.
            out += out.size() > 1 ? "," : "";
            out += "{\"id\":" + std::to_string(macro.macro_id) +
                   ",\"name\":" + JsonString(Utf8(macro.name)) + "}";
        } else {
            out += std::to_string(macro.macro_id) + "\t" + Utf8(macro.name) + "\n";
        }
    }
    if (json) {
        out += "]\n";
    }
    return {CliStatus::Ok, out, {}};
}

CliAnswer CommandRunner::ExportMacro(const std::string& name, const std::string& file) {
    MacroInfo macro;
    if (std::optional<CliAnswer> refused = FindMacro(name, macro)) {
        return *refused;
    }
    if (!Quillon::ExportMacro(KeyboardDB::Instance(), macro.macro_id, file)) {
        return CliAnswer::Fail(CliStatus::Failed, "cannot write " + file);
    }
    return {CliStatus::Ok, {}, {}};
}

CliAnswer CommandRunner::ImportMacro(const std::string& file) {
    // Only the macro page reloads; the answer prints the imported macro's name.
    const MacroImportResult result = Quillon::ImportMacro(KeyboardDB::Instance(), file);
    if (!result.ok) {
        return CliAnswer::Fail(CliStatus::Failed, "not a macro file that can be imported: " + file);
    }
    m_session.RefreshPages(KeyboardDef::kPageMacro);
    return {CliStatus::Ok, Utf8(result.name) + "\n", {}};
}

// ---- light ----

CliAnswer CommandRunner::ListEffects(bool json) {
    // Unlike the commands that write, this one does not wait for an idle keyboard.
    if (!m_session.IsConnected()) {
        return CliAnswer::Fail(CliStatus::NoKeyboard, "no keyboard is connected");
    }
    const LightModeList modes = m_session.GetLight().modes.RefreshLightPage();
    std::string out = json ? "[" : "";
    for (std::size_t i = 0; i < modes.items.size(); ++i) {
        const LightModeItem& item = modes.items[i];
        // selected is a position in items, so the current effect is found by index, not by mode
        // number.
        const bool current = static_cast<int>(i) == modes.selected;
        if (json) {
            out += i ? "," : "";
            out += "{\"mode\":" + std::to_string(item.mode) +
                   ",\"name\":" + JsonString(Utf8(item.text)) +
                   ",\"current\":" + (current ? "true" : "false") + "}";
        } else {
            out +=
                (current ? "* " : "  ") + std::to_string(item.mode) + "\t" + Utf8(item.text) + "\n";
        }
    }
    if (json) {
        out += "]\n";
    }
    return {CliStatus::Ok, out, {}};
}

CliAnswer CommandRunner::SetEffect(const std::string& name, const LightSetOptions& options) {
    if (std::optional<CliAnswer> refused = CheckKeyboard(m_session)) {
        return *refused;
    }
    SessionLight& light = m_session.GetLight();
    const LightModeList modes = light.modes.RefreshLightPage();
    const LightModeItem* item = nullptr;
    // The loop does not stop at a match, so when two effects share a name the last one wins.
    for (const LightModeItem& candidate : modes.items) {
        if (EqualsIgnoringAsciiCase(Utf8(candidate.text), name)) {
            item = &candidate;
        }
    }
    if (!item) {
        // The word is taken as a mode number only when no name matched, again keeping the last
        // effect with that mode.
        if (const std::optional<int> mode = AsNumber(name)) {
            for (const LightModeItem& candidate : modes.items) {
                item = candidate.mode == *mode ? &candidate : item;
            }
        }
    }
    LightInfo record;
    // The effect's record under profile 1 holds its feature bits; an effect with no record is
    // refused as not found, like an unknown name.
    if (!item || !KeyboardDB::Instance().GetLight(kLightProfile, item->mode, record)) {
        return CliAnswer::Fail(CliStatus::NotFound, "no such effect: " + name);
    }
    // Every option must be one the effect offers, within the keyboard's
    // range, before anything is written.
    const auto features = static_cast<unsigned>(record.config_func);
    const KeyboardDef& def = m_session.GetDefinition();
    // A check passes when any of the given bits is set, so a colour is taken by an effect that has
    // either the colour editor or the swatch.
    const auto offers = [features](unsigned bits) { return (features & bits) != 0; };
    const auto refuse = [&](const std::string& what) {
        return CliAnswer::Fail(CliStatus::Usage, "the effect " + name + " " + what);
    };
    if (options.brightness && !offers(LightFeature::kBrightness)) {
        return refuse("has no brightness");
    }
    // A range is checked only when the definition gives a positive maximum; with 0 any value
    // passes. With brightness_max 4, 4 is accepted and 5 refused.
    if (options.brightness && def.brightness_max > 0 && *options.brightness > def.brightness_max) {
        return refuse("takes a brightness up to " + std::to_string(def.brightness_max));
    }
    if (options.speed && !offers(LightFeature::kSpeed)) {
        return refuse("has no speed");
    }
    if (options.speed && def.speed_max > 0 && *options.speed > def.speed_max) {
        return refuse("takes a speed up to " + std::to_string(def.speed_max));
    }
    if (options.direction && !offers(LightFeature::kLeftRight)) {
        return refuse("runs in no direction");
    }
    if (options.colour && !offers(LightFeature::kColourEditor | LightFeature::kSwatch)) {
        return refuse("takes no colour");
    }
    if (options.palette &&
        !offers(LightFeature::kPalette1 | LightFeature::kPalette2 | LightFeature::kPalette3)) {
        return refuse("has no palette");
    }

    // The clicks of the light page, in its order.
    light.modes.SelectLightMode(kRowChosen, item->mode);
    // The effect is selected first so the settings that follow apply to it; each setting is sent
    // only when the command gave it.
    if (options.brightness) {
        light.modes.SetBrightness(*options.brightness);
    }
    if (options.speed) {
        light.modes.SetSpeed(*options.speed);
    }
    if (options.direction) {
        // Left is passed as true; any other direction as false.
        light.modes.SetDirection(*options.direction == LightDirection::Left);
    }
    if (options.palette) {
        // Palettes are counted from 1 on the command line and from 0 in the light logic: palette 1
        // selects index 0.
        light.modes.SelectPalette(*options.palette - 1);
    }
    if (options.colour) {
        light.modes.PickColour(FromRgb(*options.colour), false);
    }
    // FlushTasks is called once all settings are queued, then the light page reloads to show the
    // effect.
    light.FlushTasks();
    m_session.RefreshPages(KeyboardDef::kPageLight);
    return {CliStatus::Ok, {}, {}};
}

CliAnswer CommandRunner::SetKeyColours(const std::vector<KeyColourArg>& keys) {
    if (std::optional<CliAnswer> refused = CheckKeyboard(m_session)) {
        return *refused;
    }
    // Every key must be one of the layout's.
    const std::vector<KeyboardLayout::Key>& layout = m_session.GetLayoutKeys();
    std::vector<std::pair<int, std::uint32_t>> wanted;
    // Every named key is looked up before an effect is chosen or a colour written; one unknown key
    // refuses the whole command.
    for (const KeyColourArg& key : keys) {
        const auto found = std::find_if(layout.begin(), layout.end(), [&](const auto& k) {
            return EqualsIgnoringAsciiCase(Utf8(k.name), key.key);
        });
        if (found == layout.end()) {
            return CliAnswer::Fail(CliStatus::NotFound, "no such key: " + key.key);
        }
        // Pairs keep the command's order, so a key named twice ends with its last colour when they
        // are applied below.
        wanted.emplace_back(found->code, FromRgb(key.colour));
    }
    SessionLight& light = m_session.GetLight();
    const LightModeList modes = light.modes.RefreshLightPage();
    const LightModeItem* perKey = nullptr;
    // The per-key effect is the last mode whose record has the kPerKey bit; modes with no record
    // under profile 1 are skipped.
    for (const LightModeItem& item : modes.items) {
        LightInfo record;
        if (KeyboardDB::Instance().GetLight(kLightProfile, item.mode, record) &&
            (static_cast<unsigned>(record.config_func) & LightFeature::kPerKey) != 0) {
            perKey = &item;
        }
    }
    if (!perKey) {
        return CliAnswer::Fail(CliStatus::NotFound, "this keyboard has no per-key effect");
    }
    // As on the light page: the per-key effect is chosen (when it is not
    // already), then the painted keys are stored and written as one set.
    LightPageView view;
    // When the per-key mode is already current it is only shown, not selected again; if selecting
    // yields nothing, view stays empty and only the zeros and the wanted colours remain.
    if (light.modes.GetCurrentMode() == perKey->mode && light.modes.IsPerKeyMode()) {
        view = light.modes.ShowLightMode(perKey->mode);
    } else if (auto selection = light.modes.SelectLightMode(kRowChosen, perKey->mode)) {
        view = selection->view;
    }
    // Colours are layered in a map keyed by key code: 0 for each layout key, then the colours the
    // view holds, then the wanted ones. Layout keys 4, 5 and 6, view {5: red} and wanted {6: blue}
    // give 4: 0, 5: red, 6: blue.
    std::map<int, std::uint32_t> colours;
    for (const KeyboardLayout::Key& key : layout) {
        colours[key.code] = 0;
    }
    for (const KeyColour& key : view.key_colours) {
        colours[key.key_code] = key.colour;
    }
    for (const auto& [code, colour] : wanted) {
        colours[code] = colour;
    }
    std::vector<KeyColour> painted;
    // Walking the map hands over the set in ascending key-code order, one entry per code.
    for (const auto& [code, colour] : colours) {
        painted.push_back({code, colour});
    }
    light.modes.SaveCustomKeyColors(painted);
    light.FlushTasks();
    // The session's view gets the same set, so a running window shows exactly what was written.
    m_session.SetLightViewColours(painted);
    m_session.RefreshPages(KeyboardDef::kPageLight);
    return {CliStatus::Ok, {}, {}};
}

// ---- status ----

CliAnswer CommandRunner::SwitchLightingServer(bool on) {
    LightingServerControl* server = m_session.GetLightingServer();
    // A session without a lighting server refuses both switching on and switching off.
    if (server == nullptr) {
        return CliAnswer::Fail(CliStatus::Failed, "this Quillon has no lighting server");
    }
    std::string reason;
    if (!server->SetEnabled(on, reason)) {
        return CliAnswer::Fail(CliStatus::Failed, "the lighting server did not start: " + reason);
    }
    // A default answer is Ok with no output.
    return {};
}

CliAnswer CommandRunner::Status(bool json) {
    // Each field is left empty when unknown: firmware needs a connection and a successful query,
    // the effect needs a connection and a selected row, while the profile name is read from the
    // database even with no keyboard.
    const bool connected = m_session.IsConnected();
    std::string firmware;
    std::uint16_t version = 0;
    if (connected && HidDeviceManager::Instance().QueryFirmwareVersion(version)) {
        firmware = std::to_string(FirmwareNumber(version));
    }
    std::string profile;
    std::wstring profileName;
    if (KeyboardDB::Instance().GetProfileName(m_session.GetKeyProfile(), profileName)) {
        profile = Utf8(profileName);
    }
    std::string effect;
    if (connected) {
        const LightModeList modes = m_session.GetLight().modes.RefreshLightPage();
        // A negative selected means no row is chosen, and it is checked before indexing items.
        if (modes.selected >= 0) {
            effect = Utf8(modes.items[static_cast<std::size_t>(modes.selected)].text);
        }
    }
    const std::string model = Utf8(m_session.GetKeyboardName());
    const std::string mode =
        connected ? ConnectionText(m_session.GetConnection().GetConnectionMode()) : "none";
    std::string out;
    // In JSON an empty field becomes null rather than an empty string; battery is always null.
    const auto orNull = [](const std::string& text) {
        return text.empty() ? std::string("null") : JsonString(text);
    };
    if (json) {
        out = "{\"model\":" + orNull(model) + ",\"connected\":" + (connected ? "true" : "false") +
              ",\"connection\":" + JsonString(mode) +
              ",\"battery\":null,\"firmware\":" + orNull(firmware) +
              ",\"profile\":{\"id\":" + std::to_string(m_session.GetKeyProfile()) +
              ",\"name\":" + orNull(profile) + "},\"effect\":" + orNull(effect) + "}\n";
    } else {
        // Text output prints "-" for an empty model, firmware or effect; the profile name is
        // printed as it is, even when empty.
        out = "keyboard:   " + (model.empty() ? std::string("-") : model) + "\n" +
              "connected:  " + (connected ? "yes" : "no") + "\n" + "connection: " + mode + "\n" +
              "battery:    not reported by the keyboard\n" +
              "firmware:   " + (firmware.empty() ? std::string("-") : firmware) + "\n" +
              "profile:    " + profile + "\n" +
              "effect:     " + (effect.empty() ? std::string("-") : effect) + "\n";
    }
    // With no keyboard the report is still printed, but the status is NoKeyboard, so a caller can
    // tell from the status alone.
    return {connected ? CliStatus::Ok : CliStatus::NoKeyboard, out, {}};
}

} // namespace Quillon
