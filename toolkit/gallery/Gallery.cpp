/*
 * Builds a gallery window whose sections come from a process-wide, mutex-guarded list filled by
 * AddSection and read back sorted by order. InitUI makes the close button, then gives each section
 * with a valid page a Builder. The Builder's Make, Create and Adopt calls record every control
 * they produce in that page's list, and it also collects the page's hooks; all of them draw IDs
 * from one static counter. The page radio buttons are made last. SetPage shows only one page's
 * controls and checks its button, then runs the other pages' hooks with false and the shown page's
 * hooks with true. Screenshot copies the window's picture and lays a visible bubble window over
 * it.
 */
#include "toolkit/gallery/Gallery.h"

#include "toolkit/controls/StandardControls.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/MAirBladder.h"
#include "toolkit/platform/headless/HeadlessPlatform.h"

#include <cairo.h>

#include <algorithm>
#include <mutex>

namespace VellumUI::Gallery {

namespace {

// The lock and the list are function-local statics, built on first use. Sections registered from
// other files' static initialisers therefore find them ready, whatever order those files start in.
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
// The page buttons, left of the close button.
constexpr const wchar_t* kPageNames[kPageCount] = {L"Standard", L"Device", L"Pickers"};
constexpr int kPageButtonWidth = 110;
constexpr int kPageButtonsRight = kCloseRect.left - 10;
constexpr int kPageButtonTop = 10;
constexpr int kPageButtonHeight = 24;

} // namespace

// No code here resets this counter, and every Builder shares it. Each Create or Adopt call takes
// the next ID up from kFirstId.
unsigned Builder::s_nextId = Builder::kFirstId;

// A null control, meaning creation failed, is not recorded. It is still returned, so the caller
// can test it.
MControl* Builder::Keep(MControl* control) {
    if (control) {
        m_made.push_back(control);
    }
    return control;
}

MControl* Builder::Create(const std::wstring& className, const Rect& rect, const std::wstring& text,
                          bool enabled) {
    return Keep(m_dialog.CreateControl(className, s_nextId++, rect, text, 1, enabled ? 1 : 0));
}

// The parent, ID and rect are set before InitControl. The manager then takes ownership, and the
// pointer it returns is the one kept. The control must not be null.
MControl* Builder::Adopt(std::unique_ptr<MControl> control, const Rect& rect) {
    control->SetParent(&m_dialog);
    control->SetID(s_nextId++);
    control->SetControlRect(rect);
    control->InitControl(&m_dialog.GetManager());
    return Keep(m_dialog.GetManager().AddControl(kControlList, std::move(control)));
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
    // The copy is sorted, not the shared list. stable_sort keeps registration order among sections
    // that share an order value.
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
        // A section whose page lies outside 0 to kPageCount - 1 is dropped entirely, title
        // included.
        if (section.page < 0 || section.page >= kPageCount) {
            continue;
        }
        Builder builder(*this, section.area, m_pages[section.page], m_hooks[section.page]);
        if (auto* title = builder.Make<MText>(L"MText",
                                              {section.area.left, section.area.top,
                                               section.area.right, section.area.top + kTitleHeight},
                                              section.title)) {
            title->SetTextColor(kTitleColour);
        }
        // A section without a build function still shows its title.
        if (section.build) {
            section.build(builder);
        }
    }
    // Made last, so that they lie over the section titles of the top row.
    CreatePageButtons();
    SetPage(kStandardPage);
}

void GalleryDialog::CreatePageButtons() {
    for (int page = 0; page < kPageCount; ++page) {
        // The buttons are laid right to left so the last page's button ends at kPageButtonsRight.
        // That edge is 10 pixels left of the close button, and each earlier page sits a further
        // 110 pixels left.
        const int left = kPageButtonsRight - (kPageCount - page) * kPageButtonWidth;
        auto* button = dynamic_cast<CRadioButton*>(CreateControl(
            L"CRadioButton", kFirstPageButtonId + page,
            {left, kPageButtonTop, left + kPageButtonWidth, kPageButtonTop + kPageButtonHeight},
            kPageNames[page], 1, 1));
        if (button) {
            button->SetImage(L"btn_radiobox.png", CCheckButton::kFrames);
            button->SetGroupName(L"gallery pages");
        }
        // The slot stays null when creation fails; SetPage checks for that before using it.
        m_pageButtons[page] = button;
    }
}

bool GalleryDialog::SetPage(int page) {
    // An out-of-range page is refused and changes nothing.
    if (page < 0 || page >= kPageCount) {
        return false;
    }
    m_page = page;
    for (int p = 0; p < kPageCount; ++p) {
        for (MControl* control : m_pages[p]) {
            control->SetVisible(p == page);
        }
        if (m_pageButtons[p]) {
            m_pageButtons[p]->SetControlCheck(p == page);
        }
    }
    // The pages left come to rest before the shown one comes to life.
    for (int p = 0; p < kPageCount; ++p) {
        if (p != page) {
            for (const PageHook& hook : m_hooks[p]) {
                hook(false);
            }
        }
    }
    for (const PageHook& hook : m_hooks[page]) {
        hook(true);
    }
    GetManager().Invalidate();
    return true;
}

ImagePtr GalleryDialog::Screenshot(const HeadlessPlatform& headless) const {
    cairo_surface_t* window = headless.GetPicture(m_hwnd);
    if (!window) {
        return nullptr;
    }
    // At the window's scale: every pixel presented is kept.
    const Size size = GetImageSize(window);
    ImagePtr shot =
        MakeImage(Surface::CreateARGB32(size.cx, size.cy, GetSurfaceScale(window)).Release());
    if (!shot) {
        return nullptr;
    }
    Context context(shot.get());
    cairo_t* cr = context.Get();
    cairo_set_source_surface(cr, window, 0, 0);
    // SOURCE replaces the new surface's content, alpha included, rather than blending over it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    const MAirBladder* bubble = m_manager.GetAirBladder();
    if (bubble && headless.IsWindowVisible(bubble->GetSafeHwnd())) {
        if (cairo_surface_t* picture = headless.GetPicture(bubble->GetSafeHwnd())) {
            const Rect own = headless.GetWindowRect(m_hwnd);
            // The bubble is its own window. Its offset from the dialog's window rect places it;
            // for example, a bubble at 520, 300 over a dialog at 500, 200 is painted at 20, 100.
            const Rect at = headless.GetWindowRect(bubble->GetSafeHwnd());
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_set_source_surface(cr, picture, at.left - own.left, at.top - own.top);
            cairo_paint(cr);
        }
    }
    // Flushed so that pixel reads of the returned image see the finished drawing.
    cairo_surface_flush(shot.get());
    return shot;
}

std::vector<MControl*> GalleryDialog::GetPageControls(int page) const {
    // Returns a copy of the page's list, or an empty one for an out-of-range page.
    return page >= 0 && page < kPageCount ? m_pages[page] : std::vector<MControl*>();
}

LRESULT GalleryDialog::OnMessage(unsigned id, unsigned code, WPARAM, LPARAM) {
    // A click on the close button cancels the dialog. A click on a page button shows the page
    // given by its offset from kFirstPageButtonId. Every message returns 0.
    if (id == kCloseId && code == kNotifyClick) {
        DoCancel();
    } else if (id >= kFirstPageButtonId && id < kFirstPageButtonId + kPageCount &&
               code == kNotifyClick) {
        SetPage(static_cast<int>(id - kFirstPageButtonId));
    }
    return 0;
}

} // namespace VellumUI::Gallery
