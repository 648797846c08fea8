// The tray icon of the running program, driven the way a desktop's tray
// drives it: the test owns the StatusNotifier watcher on a private session
// bus and plays its host. The program registers its item; the window hidden
// by the close button comes back through the item's activations; the exit
// item of the exported menu ends the program. Every step waits for the
// condition it expects. Exits 77 (skipped) without dbus-daemon, Xvfb,
// xdotool or the PNG to PPM converter, and when the program was built
// without the StatusNotifier back end.
#include "app/base/UIText.h"
#include "app/tests/GuiFlowRig.h"
#include "common/Utf.h"
#include "tools/testing/SessionBus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace QuillonFlows;
namespace fs = std::filesystem;

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
// A call the program does not answer within this time has failed.
constexpr int kCallTimeoutMs = 20000;
// The program's tray menu texts (language file ids).
constexpr int kTextCloseBehaviour = 10;
constexpr int kTextExit = 11;
constexpr int kTextResumeKeys = 189;
// Backspace, Escape and Enter (HID usages 0x2a, 0x29, 0x28) held together:
// the panic chord.
constexpr const char* kChord[] = {"key 42 down", "key 41 down", "key 40 down"};
constexpr const char* kChordUp[] = {"key 40 up", "key 41 up", "key 42 up"};
// The message box is 380 x 200; a lone OK button sits in the middle of its foot.
constexpr Spot kBoxOk{380 / 2, 200 - 25};

constexpr const char* kWatcherXml = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

// Where a registered item lives on the bus.
struct Item {
    std::string bus, path;
};

// One entry of the exported menu.
struct MenuEntry {
    int id = 0;
    std::string label;
};

struct VariantDeleter {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantDeleter>;

// The desktop's side: the watcher's name and object, the host registered
// with it, and a thread running the loop that answers the program's calls.
class TrayHost {
public:
    explicit TrayHost(const std::string& address) {
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        // Calls to the object are answered in the context that is the
        // thread's default while it is registered: the loop's.
        g_main_context_push_thread_default(m_context);
        m_bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (m_bus) {
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
            static const GDBusInterfaceVTable vtable = {OnCall, OnGetProperty, nullptr, {}};
            m_object = g_dbus_connection_register_object(m_bus, kWatcherPath, node->interfaces[0],
                                                         &vtable, this, nullptr, nullptr);
            g_dbus_node_info_unref(node);
        }
        g_main_context_pop_thread_default(m_context);
        m_thread = std::thread([this] { g_main_loop_run(m_loop); });
        m_owned = m_object != 0 && OwnWatcherName();
    }
    ~TrayHost() {
        g_main_loop_quit(m_loop);
        m_thread.join();
        if (m_bus) {
            if (m_object != 0)
                g_dbus_connection_unregister_object(m_bus, m_object);
            g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
            g_object_unref(m_bus);
        }
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    bool IsOwned() const { return m_owned; }

    std::optional<Item> Registered() const {
        std::lock_guard lock(m_lock);
        if (m_items.empty())
            return std::nullopt;
        return m_items.front();
    }

    // A method call to the item or its menu; null when it failed (the
    // error is reported).
    VariantPtr Call(const Item& item, const std::string& path, const char* interface,
                    const char* method, GVariant* args, const char* replyType = nullptr) const {
        GError* error = nullptr;
        GVariant* reply =
            g_dbus_connection_call_sync(m_bus, item.bus.c_str(), path.c_str(), interface, method,
                                        args, replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
        if (error) {
            ADD_FAILURE() << method << ": " << error->message;
            g_error_free(error);
        }
        return VariantPtr(reply);
    }
    VariantPtr ItemProperty(const Item& item, const char* name) const {
        VariantPtr reply = Call(item, item.path, "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", kItemInterface, name), "(v)");
        if (!reply)
            return nullptr;
        GVariant* value = nullptr;
        g_variant_get(reply.get(), "(v)", &value);
        return VariantPtr(value);
    }

private:
    bool OwnWatcherName() const {
        // DBUS_NAME_FLAG_DO_NOT_QUEUE; the answer 1 is "primary owner".
        constexpr guint32 kDoNotQueue = 4, kPrimaryOwner = 1;
        GVariant* reply = g_dbus_connection_call_sync(
            m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", kWatcherName, kDoNotQueue), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
        guint32 answer = 0;
        if (reply) {
            g_variant_get(reply, "(u)", &answer);
            g_variant_unref(reply);
        }
        return answer == kPrimaryOwner;
    }

    static void OnCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*,
                       const gchar* method, GVariant* args, GDBusMethodInvocation* invocation,
                       gpointer data) {
        auto* host = static_cast<TrayHost*>(data);
        const gchar* service = nullptr;
        g_variant_get(args, "(&s)", &service);
        if (std::string_view(method) == "RegisterStatusNotifierItem") {
            // Items name either their object path (on the caller's
            // connection) or a bus name with the usual path.
            Item item =
                service[0] == '/' ? Item{sender, service} : Item{service, "/StatusNotifierItem"};
            {
                std::lock_guard lock(host->m_lock);
                host->m_items.push_back(item);
            }
            g_dbus_connection_emit_signal(
                bus, nullptr, kWatcherPath, kWatcherName, "StatusNotifierItemRegistered",
                g_variant_new("(s)", (item.bus + item.path).c_str()), nullptr);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError**, gpointer data) {
        auto* host = static_cast<TrayHost*>(data);
        const std::string_view property = name;
        if (property == "IsStatusNotifierHostRegistered")
            return g_variant_new_boolean(TRUE);
        if (property == "ProtocolVersion")
            return g_variant_new_int32(0);
        GVariantBuilder items;
        g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
        std::lock_guard lock(host->m_lock);
        for (const Item& item : host->m_items)
            g_variant_builder_add(&items, "s", (item.bus + item.path).c_str());
        return g_variant_builder_end(&items);
    }

    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_bus = nullptr;
    guint m_object = 0;
    bool m_owned = false;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::vector<Item> m_items;
};

// The top level of a dbusmenu layout: (id, properties, children), each
// child a variant holding the same.
std::vector<MenuEntry> TopLevelEntries(GVariant* layout) {
    std::vector<MenuEntry> entries;
    VariantPtr children(g_variant_get_child_value(layout, 2));
    for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
        VariantPtr boxed(g_variant_get_child_value(children.get(), i));
        VariantPtr child(g_variant_get_variant(boxed.get()));
        MenuEntry entry;
        g_variant_get_child(child.get(), 0, "i", &entry.id);
        VariantPtr properties(g_variant_get_child_value(child.get(), 1));
        const gchar* label = nullptr;
        if (g_variant_lookup(properties.get(), "label", "&s", &label))
            entry.label = label;
        entries.push_back(entry);
    }
    return entries;
}

class TrayFlowTest : public GuiFlowTest {
protected:
    void SetUp() override {
#ifndef QUILLON_HAVE_APPINDICATOR
        std::fprintf(stderr, "built without the StatusNotifier tray: skipped\n");
        std::fflush(nullptr);
        _exit(kSkipped);
#endif
        if (!QuillonTesting::OnPath("dbus-daemon")) {
            std::fprintf(stderr, "dbus-daemon missing: skipped\n");
            std::fflush(nullptr);
            _exit(kSkipped);
        }
        GuiFlowTest::SetUp();
        if (HasFatalFailure())
            return;
        bus = std::make_unique<QuillonTesting::PrivateSessionBus>();
        ASSERT_FALSE(bus->Address().empty());
        host = std::make_unique<TrayHost>(bus->Address());
        ASSERT_TRUE(host->IsOwned());
        env.Set("DBUS_SESSION_BUS_ADDRESS", bus->Address());
        env.Set("QUILLON_TRAY", "statusnotifier");
        // Accessibility would look for its own bus on this one.
        env.Set("NO_AT_BRIDGE", "1");
    }
    void TearDown() override {
        // The program first: it must not see its bus go away.
        GuiFlowTest::TearDown();
        host.reset();
        bus.reset();
    }

    // Starts the program and waits for its window and its tray item.
    Item StartWithItem(pid_t& pid) {
        pid = Start();
        EXPECT_TRUE(ShowUp(pid));
        EXPECT_TRUE(WaitFor([&] { return host->Registered().has_value(); }))
            << "the program registered no tray item";
        return host->Registered().value_or(Item{});
    }

    // The close button hides the window to the tray; the first time the
    // close dialog asks, and its preselected answer is "hide".
    void HideWithCloseButton(pid_t pid, bool firstTime) {
        if (firstTime) {
            ASSERT_TRUE(ClickUntil(window, kCloseButton,
                                   [&] { return IsVisible(pid, "CloseWindowTipDlg"); }));
            ASSERT_TRUE(ApplyCloseDialog(pid));
        } else {
            ASSERT_TRUE(
                ClickUntil(window, kCloseButton, [&] { return !IsVisible(pid, "Quillon"); }));
        }
        EXPECT_EQ(kill(pid, 0), 0) << "the program ended instead of hiding";
    }

    std::vector<MenuEntry> Menu(const Item& item, std::string& menuPath) {
        VariantPtr path = host->ItemProperty(item, "Menu");
        if (!path || !g_variant_is_of_type(path.get(), G_VARIANT_TYPE_OBJECT_PATH))
            return {};
        menuPath = g_variant_get_string(path.get(), nullptr);
        VariantPtr reply = host->Call(
            item, menuPath, kMenuInterface, "GetLayout",
            g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), "(u(ia{sv}av))");
        if (!reply)
            return {};
        VariantPtr layout(g_variant_get_child_value(reply.get(), 1));
        return TopLevelEntries(layout.get());
    }
    void Click(const Item& item, const std::string& menuPath, int id) {
        host->Call(item, menuPath, kMenuInterface, "Event",
                   g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    }

    std::unique_ptr<QuillonTesting::PrivateSessionBus> bus;
    std::unique_ptr<TrayHost> host;
};

TEST_F(TrayFlowTest, EveryActivationOfTheItemShowsTheHiddenWindowAgain) {
    pid_t pid = -1;
    const Item item = StartWithItem(pid);
    ASSERT_FALSE(item.path.empty());

    // How hosts bring a program back: the secondary (middle) click in its
    // two spellings, and the menu's first item, which hosts that open the
    // menu on a left click offer instead.
    struct Way {
        const char* name;
        std::function<void()> activate;
    };
    const Way ways[] = {
        {"SecondaryActivate",
         [&] {
             host->Call(item, item.path, kItemInterface, "SecondaryActivate",
                        g_variant_new("(ii)", 0, 0));
         }},
        {"XAyatanaSecondaryActivate",
         [&] {
             host->Call(item, item.path, kItemInterface, "XAyatanaSecondaryActivate",
                        g_variant_new("(u)", 0u));
         }},
        {"first menu item",
         [&] {
             std::string menuPath;
             const std::vector<MenuEntry> entries = Menu(item, menuPath);
             ASSERT_FALSE(entries.empty());
             Click(item, menuPath, entries.front().id);
         }},
    };
    bool firstTime = true;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(HideWithCloseButton(pid, firstTime));
        firstTime = false;
        ASSERT_FALSE(IsVisible(pid, "Quillon"));
        way.activate();
        // Shown, mapped and painted again.
        EXPECT_TRUE(WaitFor([&] { return IsVisible(pid, "Quillon"); }));
        ASSERT_TRUE(ShowUp(pid));
    }
}

TEST_F(TrayFlowTest, TheItemShowsTheProgramsIconAndTextsAndItsExitItemEndsTheProgram) {
    pid_t pid = -1;
    const Item item = StartWithItem(pid);
    ASSERT_FALSE(item.path.empty());
    const auto text = [&](const char* property) {
        VariantPtr value = host->ItemProperty(item, property);
        return value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)
                   ? std::string(g_variant_get_string(value.get(), nullptr))
                   : std::string();
    };
    EXPECT_EQ(text("Status"), "Active");
    EXPECT_EQ(text("Title"), "Quillon");
    // The skin's icon handed over as a PNG file (hosts read icons by path),
    // not a stock icon of the desktop's theme.
    const std::string icon = text("IconName");
    ASSERT_EQ(icon.substr(0, 1), "/") << icon;
    std::ifstream png(icon, std::ios::binary);
    std::string signature(8, '\0');
    png.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");

    std::string menuPath;
    const std::vector<MenuEntry> entries = Menu(item, menuPath);
    ASSERT_EQ(entries.size(), 3u);
    // The program's name first (it shows the window), then the close
    // behaviour and exit texts of the language in use.
    const fs::path english = QuillonTesting::RuntimeDir() / "language" / "1033.lan";
    const auto uiText = [&](int id) {
        return Common::WideToUtf8(Quillon::LoadUITextFrom(english, Quillon::kUITextSection, id));
    };
    EXPECT_EQ(entries[0].label, "Quillon");
    EXPECT_EQ(entries[1].label, uiText(kTextCloseBehaviour));
    EXPECT_EQ(entries[2].label, uiText(kTextExit));
    EXPECT_FALSE(uiText(kTextExit).empty());

    // Exit from the menu while the window is hidden, as a tray user would.
    ASSERT_NO_FATAL_FAILURE(HideWithCloseButton(pid, true));
    Click(item, menuPath, entries[2].id);
    Ended(pid, 0);
}

TEST_F(TrayFlowTest, AfterThePanicChordTheMenuTurnsTheAssignmentsOnAgain) {
    pid_t pid = -1;
    const Item item = StartWithItem(pid);
    ASSERT_FALSE(item.path.empty());
    ASSERT_TRUE(ChooseKeyboard());
    const fs::path english = QuillonTesting::RuntimeDir() / "language" / "1033.lan";
    const std::string resume = Common::WideToUtf8(
        Quillon::LoadUITextFrom(english, Quillon::kUITextSection, kTextResumeKeys));
    ASSERT_FALSE(resume.empty());
    std::string menuPath;
    const auto holdChord = [&] {
        for (const char* line : kChord)
            ASSERT_TRUE(Control(line));
        const std::string box = WindowOf(pid, "MessageBox");
        ASSERT_FALSE(box.empty()) << "the release was not told";
        for (const char* line : kChordUp)
            ASSERT_TRUE(Control(line));
        ASSERT_TRUE(ClickUntil(box, kBoxOk, [&] { return !IsVisible(pid, "MessageBox"); }));
    };

    EXPECT_EQ(Menu(item, menuPath).size(), 3u) << "nothing to turn on before a release";
    ASSERT_NO_FATAL_FAILURE(holdChord());
    std::vector<MenuEntry> entries;
    ASSERT_TRUE(WaitFor([&] { return (entries = Menu(item, menuPath)).size() == 4u; }));
    EXPECT_EQ(entries[1].label, resume);
    Click(item, menuPath, entries[1].id);
    EXPECT_TRUE(WaitFor([&] { return Menu(item, menuPath).size() == 3u; }));
    // The filter has the keyboard again: the chord lets it go a second time.
    ASSERT_NO_FATAL_FAILURE(holdChord());
    EXPECT_TRUE(WaitFor([&] { return Menu(item, menuPath).size() == 4u; }));

    kill(pid, SIGTERM);
    Ended(pid, 0);
}

} // namespace
