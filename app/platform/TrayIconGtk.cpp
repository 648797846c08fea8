// The two GTK tray back ends.
//
// StatusNotifierItem (libayatana-appindicator3): the icon is exported on the
// session bus and drawn by the desktop's host; the host shows the menu. The
// icon file is handed over as a PNG written to the runtime folder, since
// hosts read icon files by path and not every host reads .ico files.
// Provides: icon, title (hosts show it as the tip), menu, middle click.
// Leaves out: left and right clicks, which hosts keep to themselves.
//
// XEmbed GtkStatusIcon: drawn by the X tray that owns the system-tray
// selection. Provides: icon, tip, left click, double click, right click
// and the menu at the pointer. Leaves out: nothing; without a tray on the
// screen the icon is simply not embedded.
#include "app/platform/SingleInstance.h"
#include "app/platform/TrayIconBackends.h"

#include "common/Utf.h"
#include "toolkit/core/IconFile.h"
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/Platform.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#ifdef QUILLON_HAVE_APPINDICATOR
#include <libayatana-appindicator/app-indicator.h>
#endif

#include <cstdlib>
#include <span>
#include <unistd.h>

namespace Quillon {

namespace {

using VellumUI::WM_COMMAND;

// How long the bus may take to say whether a host runs.
constexpr int kBusQueryTimeoutMs = 500;

bool HaveGtkDisplay() {
    VellumUI::Platform* platform = VellumUI::Platform::Current();
    return platform && std::string_view(platform->Name()) == "gtk" &&
           gdk_display_get_default() != nullptr;
}

// The widest PNG picture of an .ico file made of PNG pictures, which
// GdkPixbuf's icon loader refuses ("compressed icons"); null when there is
// none.
GdkPixbuf* LoadPngFromIco(const std::string& path) {
    // Program icons are a few hundred kilobytes at most.
    constexpr gsize kMaxIcoSize = 4 * 1024 * 1024;
    gchar* contents = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &size, nullptr))
        return nullptr;
    const std::span<const std::uint8_t> png =
        size <= kMaxIcoSize
            ? VellumUI::LargestPngInIcon({reinterpret_cast<const std::uint8_t*>(contents), size})
            : std::span<const std::uint8_t>();
    GdkPixbuf* pixbuf = nullptr;
    if (!png.empty()) {
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
        if (loader) {
            const bool read = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
            if (gdk_pixbuf_loader_close(loader, nullptr) && read) {
                pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
                if (pixbuf)
                    g_object_ref(pixbuf);
            }
            g_object_unref(loader);
        }
    }
    g_free(contents);
    return pixbuf;
}

// The icon file's picture: anything GdkPixbuf reads, and .ico files made of
// PNG images. Null when there is none.
GdkPixbuf* LoadIcon(const std::wstring& path) {
    const std::string file = Common::WideToUtf8(path);
    if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file.c_str(), nullptr))
        return pixbuf;
    return LoadPngFromIco(file);
}

void Post(const TrayIconParams& params, VellumUI::UINT message, VellumUI::WPARAM wParam,
          VellumUI::LPARAM lParam) {
    if (VellumUI::Platform* platform = VellumUI::Platform::Current())
        platform->PostMessage(params.window, message, wParam, lParam);
}

// The menu both back ends show: one GtkMenuItem per item, each posting
// WM_COMMAND with its command to the window.
class TrayMenu {
public:
    ~TrayMenu() { Clear(); }

    GtkWidget* Build(const TrayIconParams* params, const std::vector<TrayMenuItem>& items,
                     GtkWidget* leading) {
        Clear();
        m_menu = gtk_menu_new();
        g_object_ref_sink(m_menu);
        if (leading)
            gtk_menu_shell_append(GTK_MENU_SHELL(m_menu), leading);
        for (const TrayMenuItem& item : items) {
            GtkWidget* widget = gtk_menu_item_new_with_label(Common::WideToUtf8(item.text).c_str());
            g_object_set_data(G_OBJECT(widget), "quillon-command", GUINT_TO_POINTER(item.command));
            g_signal_connect(widget, "activate", G_CALLBACK(OnItem),
                             const_cast<TrayIconParams*>(params));
            gtk_menu_shell_append(GTK_MENU_SHELL(m_menu), widget);
        }
        gtk_widget_show_all(m_menu);
        return m_menu;
    }

    GtkWidget* Get() const { return m_menu; }

    void Clear() {
        if (m_menu) {
            gtk_widget_destroy(m_menu);
            g_object_unref(m_menu);
        }
        m_menu = nullptr;
    }

private:
    static void OnItem(GtkMenuItem* item, gpointer data) {
        auto command = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "quillon-command"));
        Post(*static_cast<const TrayIconParams*>(data), WM_COMMAND, command, 0);
    }

    GtkWidget* m_menu = nullptr;
};

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

class StatusIconTray final : public TrayIcon {
public:
    ~StatusIconTray() override { Delete(); }

    bool Add(const TrayIconParams& params) override {
        Delete();
        m_params = params;
        m_params.tip = m_params.tip.substr(0, kTrayTipMaxLength);
        GdkPixbuf* pixbuf = LoadIcon(m_params.iconPath);
        m_icon = pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf)
                        : gtk_status_icon_new_from_icon_name("input-keyboard");
        if (pixbuf)
            g_object_unref(pixbuf);
        if (!m_icon)
            return false;
        gtk_status_icon_set_tooltip_text(m_icon, Common::WideToUtf8(m_params.tip).c_str());
        gtk_status_icon_set_title(m_icon, Common::WideToUtf8(m_params.tip).c_str());
        g_signal_connect(m_icon, "button-press-event", G_CALLBACK(OnPress), &m_params);
        m_menu.Build(&m_params, m_params.menu, nullptr);
        gtk_status_icon_set_visible(m_icon, TRUE);
        return true;
    }

    void Delete() override {
        if (!m_icon)
            return;
        gtk_status_icon_set_visible(m_icon, FALSE);
        g_object_unref(m_icon);
        m_icon = nullptr;
        m_menu.Clear();
    }

    bool IsAdded() const override { return m_icon != nullptr; }

    void SetTip(const std::wstring& tip) override {
        m_params.tip = tip.substr(0, kTrayTipMaxLength);
        if (m_icon)
            gtk_status_icon_set_tooltip_text(m_icon, Common::WideToUtf8(m_params.tip).c_str());
    }

    void SetMenu(const std::vector<TrayMenuItem>& items) override {
        m_params.menu = items;
        if (m_icon)
            m_menu.Build(&m_params, items, nullptr);
    }

    void ShowMenu() override {
        if (m_icon && m_menu.Get())
            gtk_menu_popup_at_pointer(GTK_MENU(m_menu.Get()), nullptr);
    }

    const char* GetBackendName() const override { return "statusicon"; }
    std::wstring GetTip() const override { return m_params.tip; }

private:
    static gboolean OnPress(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
        const auto& params = *static_cast<const TrayIconParams*>(data);
        VellumUI::LPARAM mouse = 0;
        if (event->button == GDK_BUTTON_PRIMARY)
            mouse = event->type == GDK_2BUTTON_PRESS ? VellumUI::WM_LBUTTONDBLCLK
                                                     : VellumUI::WM_LBUTTONDOWN;
        else if (event->button == GDK_BUTTON_SECONDARY && event->type == GDK_BUTTON_PRESS)
            mouse = VellumUI::WM_RBUTTONDOWN;
        if (mouse != 0)
            Post(params, params.callbackMessage, params.id, mouse);
        return TRUE;
    }

    TrayIconParams m_params;
    GtkStatusIcon* m_icon = nullptr;
    TrayMenu m_menu;
};

G_GNUC_END_IGNORE_DEPRECATIONS

#ifdef QUILLON_HAVE_APPINDICATOR

class StatusNotifierTray final : public TrayIcon {
public:
    ~StatusNotifierTray() override { Delete(); }

    bool Add(const TrayIconParams& params) override {
        Delete();
        m_params = params;
        m_params.tip = m_params.tip.substr(0, kTrayTipMaxLength);
        std::string id = "quillon-" + std::to_string(std::hash<std::wstring>{}(m_params.tip));
        std::string icon = ExportIcon(m_params.iconPath, id);
        m_indicator = app_indicator_new(id.c_str(), icon.empty() ? "input-keyboard" : icon.c_str(),
                                        APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
        if (!m_indicator)
            return false;
        m_iconFile = icon;
        app_indicator_set_title(m_indicator, Common::WideToUtf8(m_params.tip).c_str());
        RebuildMenu();
        app_indicator_set_status(m_indicator, APP_INDICATOR_STATUS_ACTIVE);
        return true;
    }

    void Delete() override {
        if (!m_indicator)
            return;
        app_indicator_set_status(m_indicator, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(m_indicator);
        m_indicator = nullptr;
        m_menu.Clear();
        if (!m_iconFile.empty())
            ::unlink(m_iconFile.c_str());
        m_iconFile.clear();
    }

    bool IsAdded() const override { return m_indicator != nullptr; }

    void SetTip(const std::wstring& tip) override {
        m_params.tip = tip.substr(0, kTrayTipMaxLength);
        if (m_indicator) {
            app_indicator_set_title(m_indicator, Common::WideToUtf8(m_params.tip).c_str());
            RebuildMenu();
        }
    }

    void SetMenu(const std::vector<TrayMenuItem>& items) override {
        m_params.menu = items;
        if (m_indicator)
            RebuildMenu();
    }

    // The host opens the menu itself.
    void ShowMenu() override {}

    const char* GetBackendName() const override { return "statusnotifier"; }
    std::wstring GetTip() const override { return m_params.tip; }

private:
    void RebuildMenu() {
        GtkWidget* show = gtk_menu_item_new_with_label(Common::WideToUtf8(m_params.tip).c_str());
        g_signal_connect(show, "activate", G_CALLBACK(OnShow), &m_params);
        app_indicator_set_menu(m_indicator, GTK_MENU(m_menu.Build(&m_params, m_params.menu, show)));
        app_indicator_set_secondary_activate_target(m_indicator, show);
    }

    static void OnShow(GtkMenuItem*, gpointer data) {
        const auto& params = *static_cast<const TrayIconParams*>(data);
        Post(params, params.callbackMessage, params.id, VellumUI::WM_LBUTTONDOWN);
    }

    // The icon as a PNG in the runtime folder; empty when it cannot be made.
    static std::string ExportIcon(const std::wstring& path, const std::string& id) {
        std::string folder = SingleInstance::GetRuntimeFolder();
        if (folder.empty())
            return {};
        GdkPixbuf* pixbuf = LoadIcon(path);
        if (!pixbuf)
            return {};
        std::string file = folder + "/" + id + ".png";
        bool saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr);
        g_object_unref(pixbuf);
        return saved ? file : std::string();
    }

    TrayIconParams m_params;
    AppIndicator* m_indicator = nullptr;
    std::string m_iconFile;
    TrayMenu m_menu;
};

#endif

} // namespace

std::unique_ptr<TrayIcon> CreateStatusIcon() {
#ifdef GDK_WINDOWING_X11
    if (HaveGtkDisplay() && GDK_IS_X11_DISPLAY(gdk_display_get_default()))
        return std::make_unique<StatusIconTray>();
#endif
    return nullptr;
}

std::unique_ptr<TrayIcon> CreateStatusNotifierIcon() {
#ifdef QUILLON_HAVE_APPINDICATOR
    if (HaveGtkDisplay())
        return std::make_unique<StatusNotifierTray>();
#endif
    return nullptr;
}

bool HasStatusNotifierHost() {
    // Without a bus address or the per-user bus socket GLib would try to
    // start a bus of its own; there is no host to find then.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool userBus = runtime && *runtime &&
                         g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS);
    if ((!address || !*address) && !userBus)
        return false;
    // A connection of our own, closed again: the shared session connection
    // would end the process if the bus went away later.
    gchar* busAddress = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!busAddress)
        return false;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        busAddress,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(busAddress);
    if (!bus)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
        G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kBusQueryTimeoutMs, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return owned;
}

} // namespace Quillon
