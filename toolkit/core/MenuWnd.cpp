/*
 * Builds and runs the pop-up menu. Items are MenuItem controls created through the window's paint
 * manager; FitText widens the menu to fit their text, and SetMenuPoint stacks them and runs again
 * after every change that affects layout. A click on an item reaches OnMessage, which hands it to
 * SendMessageToParent to post the owner's notification and close the window. Keys arrive in
 * OnWindowMessage and move or choose the keyboard hover. The object's lifetime follows its window:
 * PostNcDestroy deletes it, and CloseWindow deletes it directly only when no window was ever made.
 */
#include "toolkit/core/MenuWnd.h"

#include "toolkit/core/MRender.h"
#include "toolkit/platform/Messages.h"

namespace VellumUI {

namespace {

// Single-line measuring flags for FitText; with DT_NOPREFIX an ampersand is measured as an
// ordinary character.
constexpr unsigned kMeasureFormat = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX;

} // namespace

MenuWnd::MenuWnd(MObject* parent)
    : MPopupWnd(parent), m_fontFace(Manager::GetFontName()), m_fontPixels(Manager::GetFontWidth()) {
    // Done before any item is added, because AddItem and AddSeparator create items by this class
    // name.
    MenuItem::RegisterClass();
}

void MenuWnd::PostNcDestroy() {
    // The window's last message: nothing of this object runs after it.
    delete this;
}

void MenuWnd::CloseWindow() {
    // A live window is closed through the base class and ends in PostNcDestroy; a menu that never
    // had a window is deleted here at once.
    if (IsWindow()) {
        MPopupWnd::CloseWindow();
    } else if (!m_hadWindow) {
        delete this;
    }
    // A window on its way out deletes the menu at its end.
}

bool MenuWnd::Create(HWND owner, Point point, UINT messageId) {
    m_messageId = messageId;
    // Cleared so that the first chosen item of this run is reported.
    m_chosen = false;
    m_manager.GetAccessibleTree().SetRootRole(AccessibleRole::Menu);
    // The window starts square, m_width by m_width, and SetMenuPoint (from InitUI and every
    // AddMenu) later sets its real height; m_hadWindow records success so CloseWindow leaves
    // deletion to the window's end.
    m_hadWindow = MPopupWnd::Create(owner, {point.x, point.y, point.x + m_width, point.y + m_width},
                                    L"Menu Window");
    return m_hadWindow;
}

bool MenuWnd::Create(HWND owner, Point point, UINT messageId, unsigned backResourceId,
                     int backValue, int width, int backMode) {
    // A width of zero or less keeps the current width (300 by default); it has to be set before
    // Create because the window is made at that width.
    if (width > 0) {
        m_width = width;
    }
    if (!Create(owner, point, messageId)) {
        return false;
    }
    // The background is loaded only once the window exists; a failed load is not reported, and the
    // manager then draws its colour background.
    LoadBKImage(backResourceId, L"PNG");
    SetBackMode(backMode, backValue);
    return true;
}

bool MenuWnd::Create(HWND owner, Point point, UINT messageId, const std::wstring& backFile,
                     int backValue, int width, int backMode) {
    if (width > 0) {
        m_width = width;
    }
    if (!Create(owner, point, messageId)) {
        return false;
    }
    LoadBKImage(backFile);
    SetBackMode(backMode, backValue);
    return true;
}

void MenuWnd::InitUI(const Rect&) {
    SetMenuPoint();
}

void MenuWnd::FitText(const std::wstring& text) {
    // Measured with the same face, size and style that AddItem gives the items.
    const MFont font{m_manager.FindTempFont(m_fontFace), m_fontPixels, m_fontStyle};
    const int textWidth = MRender::GetTextBounds(font, kMeasureFormat, text).cx;
    // Example: width 300, indent 5, spare 4 leaves 291; a 320-pixel text makes the width 329,
    // while a 280-pixel text leaves it at 300. The menu only ever widens here.
    if (m_width - m_textIndent - kTextSpare < textWidth) {
        m_width = textWidth + m_textIndent + kTextSpare;
    }
}

MenuItem* MenuWnd::AddItem(const std::wstring& text, unsigned id) {
    FitText(text);
    // Made with an empty rect, and SetMenuPoint gives it its place; null when the factory does not
    // know the class, in which case no font is set.
    auto* item = dynamic_cast<MenuItem*>(CreateControl(MenuItem::kClassName, id, {}, text, 1, 1));
    if (item) {
        item->SetFont(m_fontFace, m_fontPixels, m_fontStyle);
    }
    return item;
}

int MenuWnd::AddMenu(const std::wstring& text, unsigned id, int iconResourceId, int, int) {
    // An id of -1 means no icon; a failed icon load leaves the item without one and is not
    // reported.
    if (MenuItem* item = AddItem(text, id); item && iconResourceId != -1) {
        item->LoadIcon(static_cast<unsigned>(iconResourceId));
    }
    // Laid out after each addition, so an existing window grows item by item.
    SetMenuPoint();
    return -1;
}

int MenuWnd::AddMenu(const std::wstring& text, unsigned id, const std::wstring& iconFile, int,
                     int) {
    if (MenuItem* item = AddItem(text, id); item && !iconFile.empty()) {
        item->LoadIcon(iconFile);
    }
    SetMenuPoint();
    return -1;
}

int MenuWnd::AddSeparator(unsigned id, const std::wstring& imageFile) {
    // A separator is not measured by FitText, so it never widens the menu.
    auto* item = dynamic_cast<MenuItem*>(CreateControl(MenuItem::kClassName, id, {}, L"", 1, 1));
    if (item) {
        item->SetSeparator(true);
        // Never the mouse's hover, so a press on it is a press elsewhere.
        item->SetRresponse(false);
        item->LoadSeparatorImage(imageFile);
    }
    SetMenuPoint();
    return -1;
}

// Example with a top margin of 6, item height 35 and width 300: an item at {2,6,298,41}, then a
// separator at {6,42,299,43} moving y to 45, then an item at {2,45,298,80}; the window becomes 80
// + 6 = 86 high.
void MenuWnd::SetMenuPoint() {
    // A margin of 0 is replaced by kEmptyMargin, 2 pixels.
    int y = m_topMargin != 0 ? m_topMargin : kEmptyMargin;
    const ImgResInfo* hover =
        m_hoverImage.empty() ? nullptr : m_manager.AddImgResInfo(m_hoverImage, 1);
    for (MenuItem* item : GetItems()) {
        item->SetFrameWidth(m_itemFrameWidth);
        Rect r;
        if (!item->IsVisible()) {
            // A hidden item gets an empty rect and takes no height.
            r = {};
        } else if (item->IsSeparator()) {
            // A one-pixel line starting one pixel past the text indent and one pixel below y; the
            // separator takes kSeparatorStep (4) pixels.
            r = {m_textIndent + 1, y + 1, m_width - 1, y + 2};
            y += kSeparatorStep;
        } else {
            r = {kItemInset, y, m_width - kItemInset, y + m_itemHeight};
            y += m_itemHeight;
            // The icon column follows the menu's text indent, the same indent that FitText allows
            // for.
            item->SetIconColumnWidth(m_textIndent);
            item->SetHoverImage(hover);
            item->SetHoverColor(m_hoverColour);
        }
        item->SetControlRect(r);
        item->UpdateControl(true);
    }
    const int height = y + (m_bottomMargin != 0 ? m_bottomMargin : kEmptyMargin);
    // Before the window exists only the items are placed; the InitUI run after Create lays them
    // out again.
    if (IsWindow()) {
        const Rect at = GetWindowRect();
        MoveWindow({at.left, at.top, at.left + m_width, at.top + height});
        m_manager.Invalidate();
    }
}

MenuItem* MenuWnd::GetItem(unsigned id) const {
    // Null when no control has the id or when that control is not a MenuItem.
    return dynamic_cast<MenuItem*>(GetControl(id));
}

std::vector<MenuItem*> MenuWnd::GetItems() const {
    std::vector<MenuItem*> items;
    // Only the manager's top-level controls are scanned, in creation order, which is also the
    // top-to-bottom order SetMenuPoint uses.
    for (MControl* control : GetControls()) {
        if (auto* item = dynamic_cast<MenuItem*>(control)) {
            items.push_back(item);
        }
    }
    return items;
}

bool MenuWnd::SetItemTitle(unsigned id, const std::wstring& title) {
    MenuItem* item = GetItem(id);
    if (!item) {
        return false;
    }
    // FitText only widens, so a shorter title keeps the current width.
    FitText(title);
    item->SetTitle(title);
    SetMenuPoint();
    return true;
}

bool MenuWnd::SetItemVisible(unsigned id, bool visible) {
    MenuItem* item = GetItem(id);
    if (!item) {
        return false;
    }
    item->SetControlVisible(visible);
    SetMenuPoint();
    return true;
}

bool MenuWnd::SetItemEnable(unsigned id, bool enabled) {
    MenuItem* item = GetItem(id);
    if (item) {
        // No relayout is needed: a disabled item keeps its place.
        item->SetEnabled(enabled);
    }
    return item != nullptr;
}

bool MenuWnd::SetItemCheck(unsigned id, bool check) {
    MenuItem* item = GetItem(id);
    if (item) {
        // Made check-able first, because SetCheck keeps a check only on a check-able item.
        item->SetCheckable(true);
        item->SetCheck(check);
    }
    return item != nullptr;
}

LRESULT MenuWnd::OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) {
    // Every child notification is passed on; the item's control id becomes the posted lparam.
    return SendMessageToParent(id, code, wParam, lParam);
}

// The incoming lparam is dropped: the owner receives wParam as given and the item id as lparam.
LRESULT MenuWnd::SendMessageToParent(unsigned id, unsigned code, WPARAM wParam, LPARAM) {
    // Once the first choice has been made the menu is closing, so later reports are swallowed but
    // still answered with 1.
    if (m_chosen) {
        return 1;
    }
    // Posted, not sent, so the owner handles it after this call returns; every code is posted.
    GetPlatform()->PostMessage(m_owner, m_messageId, wParam, static_cast<LPARAM>(id));
    // Only a click closes the menu; after any other code the menu stays open.
    if (code == kNotifyClick) {
        m_chosen = true;
        CloseWindow();
    }
    return 1;
}

bool MenuWnd::MoveKeyHover(int step) {
    // Hidden items, disabled items and separators are left out, so the keyboard never lands on
    // them.
    std::vector<MenuItem*> items;
    for (MenuItem* item : GetItems()) {
        if (item->IsSelectable()) {
            items.push_back(item);
        }
    }
    if (items.empty()) {
        return false;
    }
    const int count = static_cast<int>(items.size());
    int current = -1;
    // If several items report hover, the first one wins.
    for (int i = 0; i < count && current < 0; ++i) {
        if (items[i]->IsHover()) {
            current = i;
        }
    }
    // Example with 3 selectable items: hover at 2 with step +1 gives (2+1+3)%3 = 0, and hover at 0
    // with step -1 gives 2; with no hover, Down picks the first item and Up the last.
    const int next = current < 0 ? (step > 0 ? 0 : count - 1) : (current + step + count) % count;
    // The mouse's hover, if elsewhere, gives way to the keyboard's.
    for (int i = 0; i < count; ++i) {
        items[i]->SetKeyHover(i == next);
    }
    return true;
}

bool MenuWnd::ChooseHover() {
    for (MenuItem* item : GetItems()) {
        // The mouse's hover counts too, because IsHover reads the item's state whichever input set
        // it.
        if (item->IsSelectable() && item->IsHover()) {
            item->Activate();
            return true;
        }
    }
    return false;
}

LRESULT MenuWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Kept on purpose beyond a mouse-only menu: the arrows, Enter, Space and
    // Escape work the menu, so that the whole program can be used from the
    // keyboard.
    if (msg == WM_KEYDOWN) {
        switch (wParam) {
        case VK_DOWN:
            MoveKeyHover(1);
            return 0;
        case VK_UP:
            MoveKeyHover(-1);
            return 0;
        case VK_RETURN:
        case VK_SPACE:
            ChooseHover();
            return 0;
        case VK_ESCAPE:
            // Closes without posting anything, so the owner receives no notification.
            CloseWindow();
            return 0;
        default:
            break;
        }
    }
    return MPopupWnd::OnWindowMessage(msg, wParam, lParam);
}

} // namespace VellumUI
