// The one builder, placer and text pass over the layout tables.
#include "app/ui/MainLayout.h"

#include "app/base/UIText.h"
#include "app/ui/ControlKinds.h"
#include "toolkit/core/MControlFont.h"
#include "toolkit/core/MDialog.h"
#include "toolkit/core/MPanel.h"

#include <cwchar>

namespace Quillon {

using VellumUI::MControl;
using VellumUI::MControlFont;
using VellumUI::MDialog;
using VellumUI::MPanel;

namespace {

// Tables are built in this order; a row whose parent panel is not yet created is skipped, so a
// parent must come in an earlier row or table.
constexpr LayoutTable kTables[] = {
    {L"frame", FrameLayout},      {L"keys", KeyPageLayout},
    {L"light", LightPageLayout},  {L"configuration", ConfigPageLayout},
    {L"macros", MacroPageLayout},
};

// Areas, pictures and texts only draw; they go to the areas list, which is
// painted first and takes no input.
bool IsAreaClass(const wchar_t* className) {
    // Exact, case-sensitive match on the class name.
    return std::wcscmp(className, L"CArea") == 0 || std::wcscmp(className, L"MPicture") == 0 ||
           std::wcscmp(className, L"MText") == 0;
}

std::wstring TitleOf(const ControlSpec& spec) {
    // A literal wins over textId; a row with neither gets an empty title.
    if (spec.literal) {
        return spec.literal;
    }
    return spec.textId ? LoadUIText(spec.textId) : std::wstring{};
}

MControl* Create(MDialog& dialog, const ControlSpec& spec) {
    const VellumUI::Rect empty{};
    const std::wstring title = TitleOf(spec);
    const int visible = spec.visible ? 1 : 0;
    const bool area = IsAreaClass(spec.className);
    // Parent 0 means the control belongs to the dialog itself.
    if (spec.parent == 0) {
        return area ? dialog.CreateArea(spec.className, spec.id, empty, title, visible, 1)
                    : dialog.CreateControl(spec.className, spec.id, empty, title, visible, 1);
    }
    // A parent that is missing or not an MPanel makes the row fail; BuildControls then does not
    // count it.
    auto* page = dynamic_cast<MPanel*>(dialog.GetControl(spec.parent));
    if (!page) {
        return nullptr;
    }
    return area ? page->CreateArea(spec.className, spec.id, empty, title, visible, 1)
                : page->CreateControl(spec.className, spec.id, empty, title, visible, 1);
}

void ApplyText(MControl& control, const ControlSpec& spec) {
    // The title is set only on font controls; a tooltip goes on any control.
    if (spec.textId || spec.literal) {
        if (auto* font = dynamic_cast<MControlFont*>(&control)) {
            font->SetTitle(TitleOf(spec));
        }
    }
    if (spec.tipId) {
        control.SetTooltip(LoadUIText(spec.tipId));
    }
}

} // namespace

// Horizontal edges resolve against the width, vertical edges against the height.
VellumUI::Rect Place::Resolve(int width, int height) const {
    return {left.Resolve(width), top.Resolve(height), right.Resolve(width), bottom.Resolve(height)};
}

std::span<const LayoutTable> AllLayouts() {
    return kTables;
}

// Linear search over every table in order; the first row with the id wins, and null means no row
// has it.
const ControlSpec* FindControlSpec(unsigned id) {
    for (const LayoutTable& table : kTables) {
        for (const ControlSpec& spec : table.rows()) {
            if (spec.id == id) {
                return &spec;
            }
        }
    }
    return nullptr;
}

// Returns how many rows produced a control; a failed row gets no alignment, kind settings or text.
int BuildControls(MDialog& dialog, std::span<const ControlSpec> rows) {
    int created = 0;
    for (const ControlSpec& spec : rows) {
        MControl* control = Create(dialog, spec);
        if (!control) {
            continue;
        }
        ++created;
        auto* font = dynamic_cast<MControlFont*>(control);
        if (font && spec.centred) {
            font->SetAlignment(1, 4);
        }
        ApplyKindSettings(*control, spec);
        ApplyText(*control, spec);
    }
    return created;
}

void PlaceControls(MDialog& dialog, std::span<const ControlSpec> rows, int width, int height) {
    for (const ControlSpec& spec : rows) {
        // Rows that are not placed keep the empty rect they were created with.
        if (!spec.place.placed) {
            continue;
        }
        if (MControl* control = dialog.GetControl(spec.id)) {
            control->SetRect(spec.place.Resolve(width, height));
        }
    }
}

void ApplyTexts(MDialog& dialog, std::span<const ControlSpec> rows) {
    for (const ControlSpec& spec : rows) {
        // Rows with only a literal are skipped, since their text never changes; a row with both
        // literal and textId still gets the literal through TitleOf.
        if (spec.textId || spec.tipId) {
            if (MControl* control = dialog.GetControl(spec.id)) {
                ApplyText(*control, spec);
            }
        }
    }
}

// The total of created controls over all tables.
int BuildAllControls(MDialog& dialog) {
    int created = 0;
    for (const LayoutTable& table : kTables) {
        created += BuildControls(dialog, table.rows());
    }
    return created;
}

void PlaceAllControls(MDialog& dialog, int width, int height) {
    for (const LayoutTable& table : kTables) {
        PlaceControls(dialog, table.rows(), width, height);
    }
}

void ApplyAllTexts(MDialog& dialog) {
    for (const LayoutTable& table : kTables) {
        ApplyTexts(dialog, table.rows());
    }
}

} // namespace Quillon
