// The gallery: one 1280 × 720 window showing every control of the toolkit
// in every state, for review by eye and as a test and benchmark fixture.
//
// The window is made of sections. Each section is one source file of this
// folder that registers itself with a GallerySectionRegistrar at namespace
// scope (the gallery's objects are linked whole, so the registration is
// never dropped); it names its area of the window and builds its controls
// there. The standard controls fill the window except kFreeArea, which is
// left for the device-specific controls.
#pragma once

#include "toolkit/core/MDialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VellumUI::Gallery {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// The area no standard section uses.
constexpr Rect kFreeArea{900, 400, 1270, 710};

class Builder {
public:
    Builder(MDialog& dialog, const Rect& area) : m_dialog(dialog), m_area(area) {}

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
    const Rect& Area() const { return m_area; }
    MDialog& Dialog() { return m_dialog; }

    static constexpr unsigned kFirstId = 1000;

private:
    MDialog& m_dialog;
    Rect m_area;
    static unsigned s_nextId;
};

struct Section {
    std::wstring title;
    int order = 0; // sections are built in this order
    Rect area;     // window coordinates; the title goes above the controls
    std::function<void(Builder&)> build;
};

void AddSection(Section section);
std::vector<Section> Sections();

struct SectionRegistrar {
    explicit SectionRegistrar(Section section) { AddSection(std::move(section)); }
};

// The gallery window; the close button (top right) closes it.
class GalleryDialog : public MDialog {
public:
    static constexpr unsigned kCloseId = 1;

    // Builds every registered section.
    void InitUI(const Rect& client) override;
    LRESULT OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) override;
    // Creates the window at (x, y); true when it exists.
    bool CreateGallery(int x, int y);
};

// Registers the toolkit's controls with the creation table (once).
void RegisterControls();

} // namespace VellumUI::Gallery
