// The one builder, placer and text pass over the layout tables.
#include "app/ui/layout/MainLayout.h"

#include "app/base/UIText.h"
#include "app/ui/layout/ControlKinds.h"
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

// Creation order matters: a row with a parent only finds its container if an earlier row (or
// table) has already built it, because Create looks the parent up in the dialog at that moment.
constexpr LayoutTable kTables[] = {
    {L"frame", FrameLayout},      {L"keys", KeyPageLayout},
    {L"light", LightPageLayout},  {L"configuration", ConfigPageLayout},
    {L"macros", MacroPageLayout},
};

// Areas, pictures and texts only draw; they go to the areas list, which is
// painted first and takes no input.
bool IsAreaClass(const wchar_t* className) {
    return std::wcscmp(className, L"CArea") == 0 || std::wcscmp(className, L"MPicture") == 0 ||
           std::wcscmp(className, L"MText") == 0;
}

// A literal title wins over a language-file text; a row with neither gets an empty title.
std::wstring TitleOf(const ControlSpec& row) {
    if (row.literal) {
        return row.literal;
    }
    return row.textId ? LoadUIText(row.textId) : std::wstring{};
}

// Each control is created with an empty rect. PlaceControls gives it its real rect later, so
// building never depends on the client size.
MControl* Create(MDialog& dialog, const ControlSpec& row) {
    const VellumUI::Rect empty{};
    const std::wstring title = TitleOf(row);
    const int visible = row.visible ? 1 : 0;
    const bool area = IsAreaClass(row.className);
    if (row.parent == 0) {
        return area ? dialog.CreateArea(row.className, row.id, empty, title, visible, 1)
                    : dialog.CreateControl(row.className, row.id, empty, title, visible, 1);
    }
    // A parent that is missing or is not an MPanel yields null. BuildControls then skips the row,
    // and so does every later lookup of its id.
    auto* page = dynamic_cast<MPanel*>(dialog.GetControl(row.parent));
    if (!page) {
        return nullptr;
    }
    return area ? page->CreateArea(row.className, row.id, empty, title, visible, 1)
                : page->CreateControl(row.className, row.id, empty, title, visible, 1);
}

void ApplyText(MControl& control, const ControlSpec& row) {
    // Only MControlFont controls take a title. On a language switch this reloads the text through
    // TitleOf.
    if (row.textId || row.literal) {
        if (auto* font = dynamic_cast<MControlFont*>(&control)) {
            font->SetTitle(TitleOf(row));
        }
    }
    if (row.tipId) {
        control.SetTooltip(LoadUIText(row.tipId));
    }
    if (row.nameId) {
        control.SetAccessibleName(LoadUIText(row.nameId));
    }
}

} // namespace

// Each edge resolves on its own, for example at width 800: Mid(-50) gives -50 + 1*800/2 = 350, and
// Far(-10) gives -10 + 2*800/2 = 790.
VellumUI::Rect Place::Resolve(int width, int height) const {
    return {left.Resolve(width), top.Resolve(height), right.Resolve(width), bottom.Resolve(height)};
}

std::span<const LayoutTable> AllLayouts() {
    return kTables;
}

// This is a linear scan in table order, and the first row with a matching id is returned. A
// duplicate id in a later table is therefore never found.
const ControlSpec* FindControlSpec(unsigned id) {
    for (const LayoutTable& table : kTables) {
        for (const ControlSpec& row : table.rows()) {
            if (row.id == id) {
                return &row;
            }
        }
    }
    return nullptr;
}

// The returned count leaves out skipped rows, so a count below rows.size() means some rows could
// not be created.
int BuildControls(MDialog& dialog, std::span<const ControlSpec> rows) {
    int created = 0;
    for (const ControlSpec& row : rows) {
        MControl* control = Create(dialog, row);
        if (!control) {
            continue;
        }
        ++created;
        auto* font = dynamic_cast<MControlFont*>(control);
        if (font && row.centred) {
            font->SetAlignment(1, 4);
        }
        ApplyKindSettings(*control, row);
        ApplyText(*control, row);
    }
    return created;
}

void PlaceControls(MDialog& dialog, std::span<const ControlSpec> rows, int width, int height) {
    for (const ControlSpec& row : rows) {
        // Unplaced rows keep the empty rect from creation, however often this runs.
        if (!row.place.placed) {
            continue;
        }
        // A row whose control was never created is passed over without notice.
        if (MControl* control = dialog.GetControl(row.id)) {
            control->SetRect(row.place.Resolve(width, height));
        }
    }
}

void ApplyTexts(MDialog& dialog, std::span<const ControlSpec> rows) {
    for (const ControlSpec& row : rows) {
        // Rows with only a literal are skipped because their text does not change with the
        // language.
        if (row.textId || row.tipId || row.nameId) {
            if (MControl* control = dialog.GetControl(row.id)) {
                ApplyText(*control, row);
            }
        }
    }
}

int BuildAllControls(MDialog& dialog) {
    int created = 0;
    for (const LayoutTable& table : kTables) {
        created += BuildControls(dialog, table.rows());
    }
    return created;
}

// Every placed anchor is re-evaluated against the given size, so this can be repeated whenever the
// client size changes.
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
