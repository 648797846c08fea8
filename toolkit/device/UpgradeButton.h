// Buttons of the update flow. UpgradeButton carries a red "1" badge at its
// top-right corner while an upgrade is available, in every look (normal,
// hover, pressed, disabled). DownloadButton shows a download's progress: a
// bar along its bottom and the icon strip's cell for the progress made.
// Otherwise both are MButtons. UI thread.
#pragma once

#include "toolkit/controls/MButton.h"

namespace VellumUI {

class UpgradeButton : public MButton {
public:
    static constexpr const wchar_t* kClassName = L"UpgradeButton";
    static constexpr int kBadgeSize = 16;
    static constexpr std::uint32_t kBadgeColour = 0xFFFF0000;

    UpgradeButton();

    std::wstring GetClassNameW() const override { return kClassName; }
    void SetUpgradeStatus(int status);
    int GetUpgradeStatus() const { return m_upgradeStatus; }

protected:
    void DrawCell(cairo_t* cr, int cell, const Rect& at) override;

private:
    int m_upgradeStatus = 0;
};

class DownloadButton : public MButton {
public:
    static constexpr const wchar_t* kClassName = L"DownloadButton";
    static constexpr int kBarHeight = 3;
    static constexpr std::uint32_t kBarColour = 0xFF28A0FF;

    std::wstring GetClassNameW() const override { return kClassName; }
    // Percent, kept within 0 … 100; repaints on a change.
    void SetDownloadProcess(int percent);
    int GetDownloadProcess() const { return m_percent; }

protected:
    void DrawCell(cairo_t* cr, int cell, const Rect& at) override;

private:
    int m_percent = 0;
};

} // namespace VellumUI
