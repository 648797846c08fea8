// The list of named entries (profiles, macros): one row per item with an
// optional icon, hover and selection, and in-place renaming. UI thread;
// items under m_itemsLock.
#pragma once

#include "toolkit/device/ListBoxBase.h"

#include <cstdint>
#include <vector>

namespace VellumUI {

// One list row: its name, plus a caller's 32-bit value that FindItemData and SetCurData look up.
struct DListItem {
    std::wstring text;
    int image = 0; // stored only
    std::uint32_t data = 0;
};

class DListBox : public ListBoxOf<DListItem> {
public:
    static constexpr const wchar_t* kClassName = L"DListBox";
    // Row height handed to ListBoxOf by the constructor.
    static constexpr int kDefaultItemHeight = 32;
    // Width of the icon column; the row text and the editor box start at this offset.
    static constexpr int kTextLeft = 50;
    // Length limit ShowEdit gives the editor.
    static constexpr int kNameLimit = 10;
    // Sent with the row index as WPARAM on press and on release; ChooseRow sends both, down first.
    enum Notify : unsigned { kNotifyRowDown = 1, kNotifyRowUp = 2 };

    DListBox() : ListBoxOf(kDefaultItemHeight) {}

    std::wstring GetClassNameW() const override { return kClassName; }
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;

    int AddString(const std::wstring& text, int image);
    int AddString(const std::wstring& text, std::uint32_t data, int image);
    int InsertString(int index, const std::wstring& text, int image, std::uint32_t data);
    std::wstring GetItemText(int index) const;
    bool ModifyItemString(int index, const std::wstring& text);
    bool SetItemData(int index, std::uint32_t data);
    std::uint32_t GetItemData(int index) const;
    int FindString(const std::wstring& text) const;
    int FindItemData(std::uint32_t data) const;
    int SetCurData(std::uint32_t data);
    std::uint32_t GetCurData() const;
    bool SetEditImage(const std::wstring& file, int frames);
    // In the code here only whether the list is set matters: EditorRect shifts the editor right
    // when it is.
    void SetImageList(const std::vector<ImagePtr>* list) { m_imageList = list; }
    // Gates ShowEdit, CanEdit and the edit-row drawing in DrawRow.
    void EnableShowEdit(bool on) { m_editEnabled = on; }
    Rect GetItemRect(int) const { return {}; }
    void ShowEdit();

protected:
    bool CanEdit() const override { return m_editEnabled; }
    Rect EditorRect(int row) const override;
    bool CommitEdit(int row, const std::wstring& text) override;
    std::wstring AccessibleRowName(int index) const override { return GetItemText(index); }
    void ChooseRow(int index) override;
    void DrawRow(cairo_t* cr, const Rect& row, int index, const MFont& font) override;

private:
    void DrawIcon(cairo_t* cr, const Rect& row, bool selected) const;

    bool m_editEnabled = false;
    ImagePtr m_editImage;
    int m_editFrameWidth = 0;
    int m_editFrameHeight = 0;
    const std::vector<ImagePtr>* m_imageList = nullptr; // not owned
};

} // namespace VellumUI
