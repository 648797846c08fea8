// The gallery's sections for the standard controls: every class, in every
// state it can show, laid out in two columns around the free area.
#include "toolkit/controls/StandardControls.h"
#include "toolkit/gallery/Gallery.h"

namespace VellumUI::Gallery {

namespace {

// Indexed by state value, so the names must follow the order of the state constants; StateCaptions
// and StateRow walk the same indices.
const wchar_t* const kStateNames[kStateCount] = {L"normal", L"hover", L"pressed", L"disabled"};

// Four controls of one class side by side, one per visual state.
template <typename T, typename Setup>
void StateRow(Builder& b, const wchar_t* cls, Point at, Size size, int step,
              const std::wstring& text, Setup setup) {
    // Each control's rect comes from its state index: with at {20, 60}, size {120, 38} and step
    // 130 (the Apply buttons), state 2 lands at 280..400 across and 60..98 down.
    for (int state = 0; state < kStateCount; ++state) {
        const Rect r{at.x + state * step, at.y, at.x + state * step + size.cx, at.y + size.cy};
        // The disabled one is made disabled through Make's enabled flag, so it gets no visual
        // state of its own below.
        T* c = b.Make<T>(cls, r, text, state != kStateDisabled);
        if (!c) {
            continue;
        }
        // Setup runs before the state is set, so images and text are in place when the control
        // takes its look.
        setup(c);
        if (state != kStateDisabled) {
            c->SetVisualState(state);
        }
    }
}

// Same step and start as the matching StateRow, so each 16-pixel caption sits directly above its
// control; callers put the row 18 pixels lower.
void StateCaptions(Builder& b, Point at, int step, int width) {
    for (int state = 0; state < kStateCount; ++state) {
        b.Caption(kStateNames[state],
                  {at.x + state * step, at.y, at.x + state * step + width, at.y + 16});
    }
}

void Buttons(Builder& b) {
    StateCaptions(b, {20, 42}, 130, 120);
    StateRow<MButton>(b, L"MButton", {20, 60}, {120, 38}, 130, L"Apply",
                      [](MButton* c) { c->SetImage(L"btn_apply.png", 4); });
    // Image buttons are 30 wide every 45, so the four span 20..185 and the text buttons can start
    // at 210 on the same line.
    StateRow<CImageButton>(b, L"CImageButton", {20, 110}, {30, 30}, 45, L"Add",
                           [](CImageButton* c) { c->SetImage(L"imgbtn_add.png", 4); });
    StateRow<CTextButton>(b, L"CTextButton", {210, 110}, {90, 30}, 100, L"Text button",
                          [](CTextButton*) {});
}

void Checks(Builder& b) {
    for (int row = 0; row < 2; ++row) {
        const wchar_t* cls = row == 0 ? L"CCheckButton" : L"CRadioButton";
        const wchar_t* image = row == 0 ? L"btn_checkbox.png" : L"btn_radiobox.png";
        // Twice as many columns as states: the first kStateCount are unchecked, the second
        // kStateCount are checked, each half cycling through the states.
        for (int i = 0; i < 2 * kStateCount; ++i) {
            const int state = i % kStateCount;
            // With 76 per column the last of eight ends at 640 + 7 × 76 + 72 = 1244, inside the
            // section's right edge of 1260.
            const int x = 640 + i * 76;
            const int y = 60 + row * 34;
            // Radio buttons are requested as CCheckButton too; if a class is not one, Make's
            // dynamic_cast yields null and that column is skipped.
            auto* c = b.Make<CCheckButton>(cls, {x, y, x + 72, y + 24}, i < 4 ? L"Off" : L"On",
                                           state != kStateDisabled);
            if (!c) {
                continue;
            }
            c->SetImage(image, CCheckButton::kFrames);
            c->SetCheck(i >= kStateCount);
            if (auto* radio = dynamic_cast<CRadioButton*>(c)) {
                // Each its own group, so that all of them may stay checked.
                radio->SetGroupName(L"gallery " + std::to_wstring(i));
                radio->SetControlCheck(i >= kStateCount);
            }
            if (state != kStateDisabled) {
                c->SetVisualState(state);
            }
        }
    }
    b.Caption(L"switch off / on", {640, 128, 760, 144});
    // Two switches 40 apart at 770 and 810, the first off, the second on.
    for (int on = 0; on < 2; ++on) {
        auto* sw =
            b.Make<CSwitchButton>(L"CSwitchButton", {770 + on * 40, 124, 770 + on * 40 + 20, 144});
        if (sw) {
            sw->SetImage(L"btn_checkbox.png", CCheckButton::kFrames);
            sw->SetCheck(on == 1);
        }
    }
}

void Colours(Builder& b) {
    const std::uint32_t colours[] = {0x0000FF, 0x00C000, 0xFF8000, 0x00D0FF, 0xC000C0, 0xFFFFFF};
    b.Caption(L"normal, hover, pressed, disabled", {20, 172, 300, 188});
    // Indices 0..3 double as visual states, 4 is shown checked and 5 with a border; at 40 per
    // button, 4 and 5 sit at x 180 and 220, under the caption drawn at 180 below.
    for (int i = 0; i < 6; ++i) {
        const int x = 20 + i * 40;
        auto* c =
            b.Make<CColorButton>(L"CColorButton", {x, 190, x + 30, 220}, L"", i != kStateDisabled);
        if (!c) {
            continue;
        }
        c->SetColor(colours[i]);
        // A distinct group per button, as with the radios above, so checking button 4 leaves the
        // others as they are.
        c->SetGroupName(L"gallery colour " + std::to_wstring(i));
        if (i == 4) {
            c->SetCheck(true); // checked: always the pressed look
        } else if (i == 5) {
            c->SetVisibleBorder(true);
        } else if (i != kStateDisabled) {
            c->SetVisualState(i);
        }
    }
    b.Caption(L"checked   border", {180, 222, 300, 236});
    // Swatches are not made by name: built here and handed to the window.
    b.Caption(L"swatches in the four states", {320, 172, 600, 188});
    for (int state = 0; state < kStateCount; ++state) {
        const int x = 320 + state * 40;
        // Made by its constructor and passed to Adopt, which has no enabled flag, so enabling is
        // set afterwards.
        auto* swatch = static_cast<CColorCombo*>(
            b.Adopt(std::make_unique<CColorCombo>(), {x, 190, x + 30, 220}));
        swatch->SetEnabled(state != kStateDisabled);
        if (state != kStateDisabled) {
            swatch->SetVisualState(state);
        }
    }
}

void Edits(Builder& b) {
    StateCaptions(b, {640, 172}, 155, 145);
    StateRow<MEdit>(b, L"MEdit", {640, 190}, {145, 30}, 155, L"Name", [](MEdit* c) {
        c->SetImage(L"img_edit.png", 4);
        c->SetEditText(L"Perfil Ação");
    });
    // Three unstated edits side by side at the row step of 155, below the state row, for the tip,
    // password and digits-only modes.
    auto* tip = b.Make<MEdit>(L"MEdit", {640, 240, 785, 270}, L"Type a name");
    auto* password = b.Make<MEdit>(L"MEdit", {795, 240, 940, 270}, L"Password");
    auto* number = b.Make<MEdit>(L"MEdit", {950, 240, 1095, 270}, L"Digits");
    // Any that Make returned null for are skipped here and by the checks below.
    for (MEdit* e : {tip, password, number}) {
        if (e) {
            e->SetImage(L"img_edit.png", 4);
        }
    }
    if (password) {
        password->EnablePassWord(true);
        password->SetEditText(L"secret");
    }
    if (number) {
        number->SetNumberOnly(true);
        number->SetEditText(L"1200");
        number->SetAlignment(1);
    }
    b.Caption(L"tip, password, digits", {1105, 248, 1260, 264});
}

void Combos(Builder& b) {
    StateCaptions(b, {20, 262}, 150, 140);
    // The same setup runs for all four combo boxes, so each holds the four items with index 1
    // selected.
    StateRow<MComboBox>(b, L"MComboBox", {20, 280}, {140, 38}, 150, L"", [](MComboBox* c) {
        c->SetImage(L"img_combobox.png", 4);
        for (const wchar_t* item : {L"English", L"Português", L"Deutsch", L"日本語"}) {
            c->AddItem(item);
        }
        c->SetCurSel(1);
    });
}

void Sliders(Builder& b) {
    const wchar_t* names[] = {L"normal", L"thumb hovered", L"disabled"};
    // Three sliders 200 apart; only the third (i == 2) is disabled, and the progress rises 3, 6, 9
    // so their thumbs sit apart.
    for (int i = 0; i < 3; ++i) {
        const int x = 20 + i * 200;
        b.Caption(names[i], {x, 352, x + 190, 368});
        auto* s = b.Make<MSlider>(L"MSlider", {x, 370, x + 190, 430}, L"", i != 2);
        if (!s) {
            continue;
        }
        s->SetImage(L"img_slider_back.png", 1);
        s->SetThumbImage(L"img_thumb.png");
        s->SetTextColor(0xFFE0E0E0);
        s->SetTitle(L"Speed ");
        s->SetProgress(3 + 3 * i);
        if (i == 1) {
            s->SetThumbState(1);
        }
    }
    // One image serves as both back and fore layer of the progress bar.
    if (auto* p = b.Make<MProgress>(L"MProgress", {20, 440, 300, 452})) {
        p->SetBackGroundImage(L"img_slider_back.png");
        p->SetForeGroundImage(L"img_slider_back.png");
        p->SetProgress(60);
    }
    if (auto* level = b.Make<MLevelCtrl>(L"MLevelCtrl", {320, 436, 600, 456})) {
        level->SetRangeValue(5);
        level->SetLevelValue(2);
    }
}

void Texts(Builder& b) {
    // Nothing is set on the plain label, so its pointer is not kept.
    b.Make<MText>(L"MText", {20, 500, 200, 520}, L"Plain label");
    if (auto* t = b.Make<MText>(L"MText", {210, 500, 420, 520}, L"Profile 3 of 5")) {
        // Marks the "3" inside "Profile 3 of 5".
        t->SetMarkText(L"3", MText::kDefaultMarkColour, 0);
    }
    if (auto* t = b.Make<MText>(L"MText", {430, 500, 620, 520}, L"With a shadow")) {
        t->EnableShadow(true);
    }
    if (auto* t = b.Make<MText>(L"MText", {20, 526, 200, 546}, L"Text on a back")) {
        t->EnableTextBack(true, MText::kDefaultBackColour);
    }
    if (auto* t = b.Make<MText>(L"MText", {210, 526, 420, 566},
                                L"A longer text that wraps onto a second line")) {
        t->EnableMultiLine(true);
        t->EnableVCenter(true);
        t->SetFontWidth(12);
    }
    // Two 90 × 70 areas side by side; the second adds a frame.
    if (auto* a = b.Make<CArea>(L"CArea", {430, 526, 520, 596})) {
        a->SetTransparent(0, 100, 0xE0A040);
    }
    if (auto* a = b.Make<CArea>(L"CArea", {530, 526, 620, 596})) {
        a->SetTransparent(0, 0, 0x503020);
        a->SetFrame(true, 0xFFE0A040);
    }
    // A text area is not made by name: it is built here and handed to the window like the
    // swatches.
    auto* note =
        static_cast<CTextArea*>(b.Adopt(std::make_unique<CTextArea>(), {20, 572, 420, 596}));
    note->SetTitle(L"A text area: text over a faded back");
    note->SetTransparent(20, 80, 0x804020);
}

void Pictures(Builder& b) {
    const wchar_t* modes[] = {L"natural", L"tiled", L"stretched", L"nine-grid"};
    // The mode index goes straight to SetShowMode, so the caption names must follow the show-mode
    // order; only nine-grid uses another image, with one frame instead of eight.
    for (int mode = 0; mode < 4; ++mode) {
        const int x = 20 + mode * 90;
        b.Caption(modes[mode], {x, 618, x + 80, 634});
        if (auto* p = b.Make<MPicture>(L"MPicture", {x, 636, x + 80, 706})) {
            p->SetImage(mode == 3 ? L"bk_prompt.png" : L"btn_radiobox.png", mode == 3 ? 1 : 8);
            p->SetAlignment(1, 4);
            p->SetShowMode(mode, 12);
        }
    }
    b.Caption(L"animated", {380, 618, 450, 634});
    if (auto* gif = b.Make<CGifPicture>(L"CGifPicture", {380, 636, 450, 706})) {
        gif->SetImage(L"loading/loading.gif", 4);
        gif->SetMouseMoveActive(true);
    }
    b.Caption(L"framed", {460, 618, 530, 634});
    if (auto* frame = b.Make<CPhotoFrame>(L"CPhotoFrame", {460, 636, 530, 706})) {
        frame->SetImage(L"logo/logo.png", 1);
        frame->SetShowMode(SHOW_MODE_STRETCH);
    }
    b.Caption(L"sliding", {540, 618, 610, 634});
    if (auto* slide = b.Make<CSliderPicture>(L"CSliderPicture", {540, 636, 610, 706})) {
        slide->SetImage(L"btn_colorful.png", 4);
        slide->SetShowMode(SHOW_MODE_TILE);
    }
}

void Tabs(Builder& b) {
    // The section's area is only the title strip at 306..330; the tab control itself reaches down
    // to 706.
    auto* tab = b.Make<MTabCtrl>(L"MTabCtrl", {640, 330, 890, 706});
    if (!tab) {
        return;
    }
    const wchar_t* images[] = {L"icon/tab_home.png", L"icon/tab_light.png", L"icon/tab_macro.png"};
    for (int i = 0; i < 3; ++i) {
        // Panels and their children are made by the tab control, not the Builder, so their ids are
        // fixed here (2000s, 2100s, 2200s) rather than handed out from kFirstId.
        auto* page =
            static_cast<MPanel*>(tab->CreatePanel(L"MTabLayout", 2000 + i, {640, 400, 890, 706}));
        // The item is inserted even when the panel could not be made; only the panel's contents
        // are skipped.
        tab->InsertItem(i, L"Page " + std::to_wstring(i + 1), images[i], page);
        if (!page) {
            continue;
        }
        if (auto* t = dynamic_cast<MText*>(
                page->CreateControl(L"MText", 2100 + i, {650, 410, 880, 430},
                                    L"Page " + std::to_wstring(i + 1) + L" of the tabs", 1, 1))) {
            t->SetTextColor(0xFFCCCCCC);
        }
        if (auto* button = dynamic_cast<MButton*>(page->CreateControl(
                L"MButton", 2200 + i, {650, 440, 770, 478}, L"On page", 1, 1))) {
            button->SetImage(L"btn_apply.png", 4);
        }
    }
    // Selected after all three items exist, so page 1 is the one shown.
    tab->SetSelectItem(0);
}

void Misc(Builder& b) {
    // Both buttons lie in the row 340..378, above kFreeArea, which starts at 400.
    if (auto* timer = b.Make<CTimerButton>(L"CTimerButton", {900, 340, 1020, 378}, L"Timer")) {
        timer->SetImage(L"btn_apply.png", 4);
    }
    if (auto* help = b.Make<CHelpButton>(L"CHelpButton", {1030, 340, 1150, 378}, L"Help")) {
        help->SetImage(L"btn_apply.png", 4);
    }
}

// Each registrar adds its section when this file's statics are constructed; none names a page, so
// all land on the standard page, ordered 10 to 100, left column at 20..620, right column from 640.
const SectionRegistrar kSections[] = {
    SectionRegistrar({L"Buttons", 10, {20, 20, 620, 150}, Buttons}),
    SectionRegistrar({L"Check, radio and switch buttons", 20, {640, 20, 1260, 150}, Checks}),
    SectionRegistrar({L"Colour buttons and swatches", 30, {20, 152, 620, 240}, Colours}),
    SectionRegistrar({L"Edit boxes", 40, {640, 152, 1260, 300}, Edits}),
    SectionRegistrar({L"Combo boxes", 50, {20, 242, 620, 330}, Combos}),
    SectionRegistrar({L"Sliders, progress and levels", 60, {20, 332, 620, 470}, Sliders}),
    SectionRegistrar({L"Texts and areas", 70, {20, 476, 620, 600}, Texts}),
    SectionRegistrar({L"Pictures", 80, {20, 598, 620, 710}, Pictures}),
    SectionRegistrar({L"Tabs", 90, {640, 306, 890, 330}, Tabs}),
    SectionRegistrar({L"Timer and help buttons", 100, {900, 316, 1260, 390}, Misc}),
};

} // namespace

} // namespace VellumUI::Gallery
