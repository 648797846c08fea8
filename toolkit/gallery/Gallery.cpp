#include "toolkit/gallery/Gallery.h"

#include "toolkit/controls/StandardControls.h"
#include "toolkit/core/ControlFactory.h"

#include <algorithm>
#include <mutex>

namespace VellumUI::Gallery {

namespace {

std::mutex& SectionLock() {
    static std::mutex lock;
    return lock;
}

std::vector<Section>& SectionList() {
    static std::vector<Section> sections;
    return sections;
}

constexpr std::uint32_t kCaptionColour = 0xFF9AA4AE;
constexpr std::uint32_t kTitleColour = 0xFFED801B;
constexpr int kCaptionPixels = 12;
constexpr int kTitleHeight = 20;
// The window's own close button: main_sysbtn_close.png, 4 frames of 30.
constexpr Rect kCloseRect{kWidth - 40, 6, kWidth - 10, 36};

} // namespace

unsigned Builder::s_nextId = Builder::kFirstId;

MControl* Builder::Create(const std::wstring& className, const Rect& rect, const std::wstring& text,
                          bool enabled) {
    return m_dialog.CreateControl(className, s_nextId++, rect, text, 1, enabled ? 1 : 0);
}

MControl* Builder::Adopt(std::unique_ptr<MControl> control, const Rect& rect) {
    control->SetParent(&m_dialog);
    control->SetID(s_nextId++);
    control->SetControlRect(rect);
    control->InitControl(&m_dialog.GetManager());
    return m_dialog.GetManager().AddControl(kControlList, std::move(control));
}

void Builder::Caption(const std::wstring& text, const Rect& rect) {
    if (auto* label = Make<MText>(L"MText", rect, text)) {
        label->SetTextColor(kCaptionColour);
        label->SetFontWidth(kCaptionPixels);
    }
}

void AddSection(Section section) {
    std::lock_guard guard(SectionLock());
    SectionList().push_back(std::move(section));
}

std::vector<Section> Sections() {
    std::lock_guard guard(SectionLock());
    std::vector<Section> out = SectionList();
    std::stable_sort(out.begin(), out.end(),
                     [](const Section& a, const Section& b) { return a.order < b.order; });
    return out;
}

void RegisterControls() {
    RegisterStandardControls();
}

bool GalleryDialog::CreateGallery(int x, int y) {
    return Create(kNoWindow, L"VellumUI gallery", 0, 0, {x, y, x + kWidth, y + kHeight}) !=
           kNoWindow;
}

void GalleryDialog::InitUI(const Rect&) {
    if (auto* close = dynamic_cast<CImageButton*>(
            CreateControl(L"CImageButton", kCloseId, kCloseRect, L"", 1, 1))) {
        close->SetImage(L"main_sysbtn_close.png", 4);
    }
    for (const Section& section : Sections()) {
        Builder builder(*this, section.area);
        if (auto* title = builder.Make<MText>(L"MText",
                                              {section.area.left, section.area.top,
                                               section.area.right, section.area.top + kTitleHeight},
                                              section.title)) {
            title->SetTextColor(kTitleColour);
        }
        if (section.build) {
            section.build(builder);
        }
    }
}

LRESULT GalleryDialog::OnMessage(unsigned id, unsigned code, WPARAM, LPARAM) {
    if (id == kCloseId && code == kNotifyClick) {
        DoCancel();
    }
    return 0;
}

} // namespace VellumUI::Gallery
