// The pop-up menu: a drop-down window that lists MenuItem controls and tells
// its owner window which one was chosen by posting the notification message
// given to Create (wparam 0, or the new check of a check-able item; lparam
// the item id). The program derives its own menus from it and may change
// the metrics below before adding items.
//
// The menu closes when it loses activation, when a press lands outside it,
// on Escape, on a close request and after an item is chosen; only a chosen
// item is reported. Up and Down move through the enabled items, Enter (or
// Space) chooses the one under the keyboard or the mouse.
//
// Ownership: a menu lives on the heap and belongs to its window. Make one
// with MenuWnd::New; once Create has succeeded, the menu deletes itself
// after the last message of its window (WM_NCDESTROY), so callers never
// delete it and must not use it after it closed. A menu whose window could
// not be made is ended with CloseWindow. UI thread only.
#pragma once

#include "toolkit/core/MPopupWnd.h"
#include "toolkit/core/MenuItem.h"

#include <type_traits>
#include <utility>

namespace VellumUI {

class MenuWnd : public MPopupWnd {
public:
    // A menu (or a class derived from it) on the heap; see Ownership above.
    template <typename T = MenuWnd, typename... Args> static T* New(Args&&... args) {
        static_assert(std::is_base_of_v<MenuWnd, T>);
        return new T(std::forward<Args>(args)...);
    }

    explicit MenuWnd(MObject* parent);

    std::wstring GetClassNameW() const override { return L"MenuWnd"; }
    std::wstring GetWindowClassName() const override { return L"VellumMenu"; }

    // Creates the hidden menu window at `point` (screen), width × width
    // until the items are laid out. The overloads also set the width, load
    // the background (a "PNG" resource of the program or a skin file) and
    // its back mode and value. True when the window exists.
    bool Create(HWND owner, Point point, UINT messageId);
    bool Create(HWND owner, Point point, UINT messageId, unsigned backResourceId, int backValue,
                int width, int backMode);
    bool Create(HWND owner, Point point, UINT messageId, const std::wstring& backFile,
                int backValue, int width, int backMode);

    // Append an item (its icon a 4-frame strip: a program resource unless
    // the id is -1, or a skin file unless the name is empty) or a separator
    // (with a 1-frame band image when given). The last two arguments of
    // AddMenu are kept for callers and have no effect. All return -1.
    int AddMenu(const std::wstring& text, unsigned id, int iconResourceId, int a = 0, int b = 0);
    int AddMenu(const std::wstring& text, unsigned id, const std::wstring& iconFile, int a = 0,
                int b = 0);
    int AddSeparator(unsigned id, const std::wstring& imageFile = {});
    // Lays the items out top to bottom and sizes the window to them.
    void SetMenuPoint();

    // Item changes by id; true when the item exists.
    bool SetItemTitle(unsigned id, const std::wstring& title);
    bool SetItemVisible(unsigned id, bool visible);
    bool SetItemEnable(unsigned id, bool enabled);
    // Makes the item check-able and sets its check.
    bool SetItemCheck(unsigned id, bool check);
    MenuItem* GetItem(unsigned id) const;
    std::vector<MenuItem*> GetItems() const;

    // Posts the notification to the owner (lparam = `id`); code 2 (a chosen
    // item) then closes the menu. Once closing, further reports are
    // dropped, so one choice makes one message. Both return 1.
    LRESULT SendMessageToParent(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) override;
    // Without a window (Create failed or never ran) the menu ends at once;
    // a window already on its way out ends it by itself.
    void CloseWindow() override;

    // MDialog / MWindow.
    void InitUI(const Rect& client) override;
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Metrics, in pixels.
    static constexpr int kDefaultTextIndent = 5;
    static constexpr int kDefaultItemHeight = 35;
    static constexpr int kDefaultWidth = 300;
    static constexpr int kDefaultMargin = 6;
    static constexpr int kEmptyMargin = 2;   // used for a margin of 0
    static constexpr int kTextSpare = 4;     // room right of the widest text
    static constexpr int kSeparatorStep = 4; // height a separator takes
    static constexpr int kItemInset = 2;     // left and right of every item

protected:
    // Deleted only through its window's end.
    ~MenuWnd() override = default;
    void PostNcDestroy() override;

    // Moves the keyboard's hover by `step` (+1 down, -1 up) through the
    // selectable items, wrapping; true when the key was used.
    bool MoveKeyHover(int step);
    bool ChooseHover();
    MenuItem* AddItem(const std::wstring& text, unsigned id);
    // Widens the menu so that `text` fits beside the text indent.
    void FitText(const std::wstring& text);

    UINT m_messageId = 0;
    // Set by the first chosen item: the menu is on its way out.
    bool m_chosen = false;
    // From a successful Create on, the window's end deletes the menu.
    bool m_hadWindow = false;
    std::wstring m_fontFace;
    int m_fontPixels;
    int m_fontStyle = 0;
    int m_textIndent = kDefaultTextIndent;
    int m_itemHeight = kDefaultItemHeight;
    int m_width = kDefaultWidth;
    int m_itemFrameWidth = 0;
    int m_topMargin = kDefaultMargin;
    int m_bottomMargin = kDefaultMargin;
    // The hover background of the items: an image (file of the skin
    // folder) or, without one, this colour.
    std::wstring m_hoverImage;
    std::uint32_t m_hoverColour = Manager::GetSelectColor();
};

} // namespace VellumUI
