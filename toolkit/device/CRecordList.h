// The steps of one macro: one row per recorded key event with the key's
// name, "Key Down" or "Key Up", and the delay in milliseconds, which the
// user edits in place. UI thread; items under m_itemsLock.
#pragma once

#include "toolkit/device/ListBoxBase.h"

#include <vector>

namespace VellumUI {

struct RecordItem {
    std::wstring name;
    int action = 0; // 2 key down, 3 key up
    int value = 0;  // stored only
    int delay = 0;  // milliseconds
};

class CRecordList : public ListBoxOf<RecordItem> {
public:
    static constexpr const wchar_t* kClassName = L"CRecordList";
    static constexpr int kDefaultItemHeight = 41;
    static constexpr int kActionDown = 2;
    static constexpr int kActionUp = 3;
    // The columns, from the control's left: name, action, delay.
    static constexpr int kNameRight = 160;
    static constexpr int kActionLeft = 180;
    static constexpr int kActionRight = 280;
    static constexpr int kDelayLeft = 300;
    static constexpr int kDelayRight = 420;
    static constexpr int kDelayLimit = 5;
    // An emptied delay becomes this.
    static constexpr int kEmptyDelay = 10;
    enum Notify : unsigned { kNotifyPress = 1 };

    CRecordList() : ListBoxOf(kDefaultItemHeight) {}

    std::wstring GetClassNameW() const override { return kClassName; }
    bool OnControlLButtonDown(WPARAM flags, Point p) override;

    int AddString(const std::wstring& name, int action, int value, int delay);
    // The words of the action column (the user's language); English until
    // set.
    void SetActionTexts(const std::wstring& down, const std::wstring& up);
    // What the action column shows for `action` (2 down, 3 up).
    std::wstring GetActionText(int action) const;
    bool UpdateDelayTime(int delay);
    void SetImageList(const void*) {}
    std::vector<RecordItem> GetRecordItems() const;
    void EnableShowEdit(bool on) { m_editEnabled = on; }
    void ShowEdit();

protected:
    int RowWidth() const override { return m_rect.Width() - kScrollThickness; }
    bool CanEdit() const override { return true; }
    // The wheel commits the delay being edited before it scrolls.
    bool CommitsEditOnWheel() const override { return true; }
    Rect EditorRect(int row) const override;
    bool CommitEdit(int row, const std::wstring& text) override;
    std::wstring AccessibleRowName(int index) const override;
    void ChooseRow(int index) override;
    void DrawRow(cairo_t* cr, const Rect& row, int index, const MFont& font) override;
    // Only a right-click on a step is reported.
    bool ReportsRightClickBetweenRows() const override { return false; }

private:
    bool m_editEnabled = true;
    std::wstring m_downText = L"Key Down";
    std::wstring m_upText = L"Key Up";
};

} // namespace VellumUI
