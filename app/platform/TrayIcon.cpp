/*
 * Picks and builds the tray icon back end. An explicit choice wins, Auto defers to QUILLON_TRAY,
 * and a choice that is still Auto asks the session bus for a StatusNotifier host, falling back to
 * the XEmbed icon without one. A None choice, or a factory that returns null in this session, ends
 * in the icon that shows nothing, so a caller always gets an object.
 */
#include "app/platform/TrayIcon.h"

#include "app/platform/TrayIconBackends.h"

#include <cstdlib>
#include <string_view>

namespace Quillon {

namespace {

// Shows nothing; keeps the settings so callers see the same state as with a
// visible icon.
class NoTrayIcon final : public TrayIcon {
public:
    // Add cannot fail here, so the add/delete bookkeeping matches a visible icon; the tip is cut
    // the same way the drawn back ends cut it.
    bool Add(const TrayIconParams& params) override {
        m_tip = params.tip.substr(0, kTrayTipMaxLength);
        m_added = true;
        return true;
    }
    void Delete() override { m_added = false; }
    bool IsAdded() const override { return m_added; }
    void SetTip(const std::wstring& tip) override { m_tip = tip.substr(0, kTrayTipMaxLength); }
    void SetMenu(const std::vector<TrayMenuItem>&) override {}
    void ShowMenu() override {}
    const char* GetBackendName() const override { return "none"; }
    std::wstring GetTip() const override { return m_tip; }

private:
    bool m_added = false;
    std::wstring m_tip;
};

// An unset or unrecognised value gives Auto, which CreateTrayIcon then settles by probing the bus.
TrayBackend BackendFromEnvironment() {
    const char* value = std::getenv("QUILLON_TRAY");
    std::string_view name = value ? value : "";
    if (name == "statusnotifier")
        return TrayBackend::StatusNotifier;
    if (name == "statusicon")
        return TrayBackend::StatusIcon;
    if (name == "none")
        return TrayBackend::None;
    return TrayBackend::Auto;
}

} // namespace

std::unique_ptr<TrayIcon> CreateNoTrayIcon() {
    return std::make_unique<NoTrayIcon>();
}

std::unique_ptr<TrayIcon> CreateTrayIcon(TrayBackend backend) {
    if (backend == TrayBackend::Auto)
        backend = BackendFromEnvironment();
    if (backend == TrayBackend::Auto)
        backend = HasStatusNotifierHost() ? TrayBackend::StatusNotifier : TrayBackend::StatusIcon;
    std::unique_ptr<TrayIcon> icon;
    if (backend == TrayBackend::StatusNotifier)
        icon = CreateStatusNotifierIcon();
    else if (backend == TrayBackend::StatusIcon)
        icon = CreateStatusIcon();
    return icon ? std::move(icon) : CreateNoTrayIcon();
}

} // namespace Quillon
