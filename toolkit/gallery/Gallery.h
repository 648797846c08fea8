// The gallery: one 1280 × 720 window showing every control of the toolkit
// in every state, for review by eye and as a test and benchmark fixture.
//
// The window has pages, chosen with the radio buttons at its top right;
// the first shows every standard control with the device-specific controls
// in its free area (kFreeArea) at a small size, the second shows the
// device-specific controls at the size the program uses them, among them
// the ones too wide for the free area (the key function picker and the
// macro step list), the third the colour and DPI pickers the program does
// not use and controls in action: a hovered button's title in the window's
// bubble and a multi-line edit box.
//
// Each page is made of sections. Each section is one source file of this
// folder that registers itself with a SectionRegistrar at namespace scope
// (the gallery's objects are linked whole, so the registration is never
// dropped); it names its page and its area of the window and builds its
// controls there.
#pragma once

#include "toolkit/core/MDialog.h"
#include "toolkit/core/Surface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VellumUI {
class CRadioButton;
class HeadlessPlatform;
} // namespace VellumUI

namespace VellumUI::Gallery {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// The area of the first page no standard section uses.
constexpr Rect kFreeArea{900, 400, 1270, 710};
// The pages: the standard controls, the device controls, the other pickers.
enum Page : int { kStandardPage = 0, kDevicePage = 1, kPickerPage = 2, kPageCount = 3 };

// Called with true when its page is shown, false when another one is.
using PageHook = std::function<void(bool shown)>;

class Builder {
public:
    // Every control made is added to `made` (the page's controls), every
    // hook to `hooks` (the page's).
    Builder(MDialog& dialog, const Rect& area, std::vector<MControl*>& made,
            std::vector<PageHook>& hooks)
        : m_dialog(dialog), m_area(area), m_made(made), m_hooks(hooks) {}

    // Creates a control by class name on the window; ids are handed out in
    // order from kFirstId. Null when the class is unknown.
    MControl* Create(const std::wstring& className, const Rect& rect, const std::wstring& text = {},
                     bool enabled = true);
    template <typename T>
    T* Make(const std::wstring& className, const Rect& rect, const std::wstring& text = {},
            bool enabled = true) {
        return dynamic_cast<T*>(Create(className, rect, text, enabled));
    }
    // Hands a control made by its constructor to the window at `rect`.
    MControl* Adopt(std::unique_ptr<MControl> control, const Rect& rect);
    // A small grey caption.
    void Caption(const std::wstring& text, const Rect& rect);
    // Puts controls in action while the page shows (a hovered look with
    // its bubble, say) and back at rest when it hides.
    void WhilePageShown(PageHook hook) { m_hooks.push_back(std::move(hook)); }
    const Rect& Area() const { return m_area; }
    MDialog& Dialog() { return m_dialog; }

    static constexpr unsigned kFirstId = 1000;

private:
    MControl* Keep(MControl* control);

    MDialog& m_dialog;
    Rect m_area;
    std::vector<MControl*>& m_made;
    std::vector<PageHook>& m_hooks;
    static unsigned s_nextId;
};

struct Section {
    std::wstring title;
    int order = 0; // sections are built in this order
    Rect area;     // window coordinates; the title goes above the controls
    std::function<void(Builder&)> build;
    int page = kStandardPage;
};

void AddSection(Section section);
std::vector<Section> Sections();

struct SectionRegistrar {
    explicit SectionRegistrar(Section section) { AddSection(std::move(section)); }
};

// The gallery window; the close button (top right) closes it, the page
// buttons beside it show one page and hide the others.
class GalleryDialog : public MDialog {
public:
    static constexpr unsigned kCloseId = 1;
    // The button of page p has the id kFirstPageButtonId + p (below the
    // sections' ids, above the ids panels give their scroll bars).
    static constexpr unsigned kFirstPageButtonId = 900;

    // Builds every registered section and shows the first page.
    void InitUI(const Rect& client) override;
    LRESULT OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) override;
    // Creates the window at (x, y); true when it exists.
    bool CreateGallery(int x, int y);
    // Shows page `page` (kStandardPage …) and hides the others; false for
    // a page that does not exist.
    bool SetPage(int page);
    int GetPage() const { return m_page; }
    // The controls the sections of `page` made (none for a bad page).
    std::vector<MControl*> GetPageControls(int page) const;
    // What the screen shows of the window on the headless back end: its
    // picture with the bubble, when it shows, drawn over it. Null without
    // a picture.
    ImagePtr Screenshot(const HeadlessPlatform& headless) const;

private:
    void CreatePageButtons();

    std::vector<MControl*> m_pages[kPageCount];
    std::vector<PageHook> m_hooks[kPageCount];
    CRadioButton* m_pageButtons[kPageCount] = {};
    int m_page = kStandardPage;
};

// Registers the toolkit's controls with the creation table (once).
void RegisterControls();

} // namespace VellumUI::Gallery
