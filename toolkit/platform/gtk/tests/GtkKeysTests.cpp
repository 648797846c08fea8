// GDK key values as key messages: a keypad key gives the same key data
// whatever the NumLock state, and with NumLock off the navigation key's
// code, which its key data (not extended) tells from the navigation block's
// key (extended).
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/gtk/GtkKeys.h"

#include <gtest/gtest.h>

namespace VellumUI {
namespace {

// Key values (X keysyms, as GDK's key values are).
constexpr unsigned GDK_KEY_Return = 0xff0d, GDK_KEY_Home = 0xff50, GDK_KEY_Left = 0xff51,
                   GDK_KEY_Up = 0xff52, GDK_KEY_Right = 0xff53, GDK_KEY_Down = 0xff54,
                   GDK_KEY_Page_Up = 0xff55, GDK_KEY_Page_Down = 0xff56, GDK_KEY_End = 0xff57,
                   GDK_KEY_Insert = 0xff63, GDK_KEY_Delete = 0xffff;
constexpr unsigned GDK_KEY_KP_Enter = 0xff8d, GDK_KEY_KP_Home = 0xff95, GDK_KEY_KP_Left = 0xff96,
                   GDK_KEY_KP_Up = 0xff97, GDK_KEY_KP_Right = 0xff98, GDK_KEY_KP_Down = 0xff99,
                   GDK_KEY_KP_Page_Up = 0xff9a, GDK_KEY_KP_Page_Down = 0xff9b,
                   GDK_KEY_KP_End = 0xff9c, GDK_KEY_KP_Begin = 0xff9d, GDK_KEY_KP_Insert = 0xff9e,
                   GDK_KEY_KP_Delete = 0xff9f, GDK_KEY_KP_Decimal = 0xffae, GDK_KEY_KP_0 = 0xffb0;
// Keypad digit key values run consecutively from KP_0, so KP_n is KP_0 + n; KP_7, for example, is
// 0xffb7.
constexpr unsigned GDK_KEY_KP_1 = GDK_KEY_KP_0 + 1, GDK_KEY_KP_2 = GDK_KEY_KP_0 + 2,
                   GDK_KEY_KP_3 = GDK_KEY_KP_0 + 3, GDK_KEY_KP_4 = GDK_KEY_KP_0 + 4,
                   GDK_KEY_KP_5 = GDK_KEY_KP_0 + 5, GDK_KEY_KP_6 = GDK_KEY_KP_0 + 6,
                   GDK_KEY_KP_7 = GDK_KEY_KP_0 + 7, GDK_KEY_KP_8 = GDK_KEY_KP_0 + 8,
                   GDK_KEY_KP_9 = GDK_KEY_KP_0 + 9;
// Left and right variants of each modifier are separate key values; the second test checks that
// they share a virtual key but not key data.
constexpr unsigned GDK_KEY_Shift_L = 0xffe1, GDK_KEY_Shift_R = 0xffe2, GDK_KEY_Control_L = 0xffe3,
                   GDK_KEY_Control_R = 0xffe4, GDK_KEY_Alt_L = 0xffe9, GDK_KEY_Alt_R = 0xffea;

TEST(GtkKeys, KeypadKeysKeepTheirScanCodeAcrossNumLockAndDifferFromTheNavigationBlock) {
    struct Case {
        // One physical keypad key as seen with NumLock on and with it off, and the
        // navigation-block key it doubles as.
        unsigned numLockOn, numLockOff, navigation; // key values
        // Virtual key expected for the NumLock-on value; VK_NUMPAD0 + n stands for keypad digit n,
        // as the table uses it.
        UINT numLockOnVk;
    };
    const Case cases[] = {
        {GDK_KEY_KP_7, GDK_KEY_KP_Home, GDK_KEY_Home, VK_NUMPAD0 + 7},
        {GDK_KEY_KP_8, GDK_KEY_KP_Up, GDK_KEY_Up, VK_NUMPAD0 + 8},
        {GDK_KEY_KP_9, GDK_KEY_KP_Page_Up, GDK_KEY_Page_Up, VK_NUMPAD0 + 9},
        {GDK_KEY_KP_4, GDK_KEY_KP_Left, GDK_KEY_Left, VK_NUMPAD0 + 4},
        {GDK_KEY_KP_6, GDK_KEY_KP_Right, GDK_KEY_Right, VK_NUMPAD0 + 6},
        {GDK_KEY_KP_1, GDK_KEY_KP_End, GDK_KEY_End, VK_NUMPAD0 + 1},
        {GDK_KEY_KP_2, GDK_KEY_KP_Down, GDK_KEY_Down, VK_NUMPAD0 + 2},
        {GDK_KEY_KP_3, GDK_KEY_KP_Page_Down, GDK_KEY_Page_Down, VK_NUMPAD0 + 3},
        {GDK_KEY_KP_0, GDK_KEY_KP_Insert, GDK_KEY_Insert, VK_NUMPAD0},
        {GDK_KEY_KP_Decimal, GDK_KEY_KP_Delete, GDK_KEY_Delete, VK_DECIMAL},
    };
    for (const Case& c : cases) {
        // Traced by the NumLock-off value so that a failure names its row.
        SCOPED_TRACE(c.numLockOff);
        EXPECT_TRUE(IsKeypadKeyval(c.numLockOn));
        EXPECT_TRUE(IsKeypadKeyval(c.numLockOff));
        EXPECT_FALSE(IsKeypadKeyval(c.navigation));
        EXPECT_EQ(VirtualKeyFromKeyval(c.numLockOn), c.numLockOnVk);
        // With NumLock off the keypad key reports the navigation key's virtual key, so KP_Home
        // arrives as Home's.
        EXPECT_EQ(VirtualKeyFromKeyval(c.numLockOff), VirtualKeyFromKeyval(c.navigation));
        // The false argument asks for a press; passing true adds kKeyDataReleased, as the second
        // test checks.
        const LPARAM on = KeyDataFromKeyval(c.numLockOn, false);
        const LPARAM off = KeyDataFromKeyval(c.numLockOff, false);
        const LPARAM navigation = KeyDataFromKeyval(c.navigation, false);
        EXPECT_NE(KeyScanFromData(on), 0u);
        // The whole key data matches, not only the scan code, so the NumLock state cannot be read
        // from it.
        EXPECT_EQ(on, off);
        EXPECT_FALSE(IsExtendedKeyData(off));
        // Same scan code as the navigation key; only the extended flag in the key data tells the
        // two apart.
        EXPECT_EQ(KeyScanFromData(navigation), KeyScanFromData(off));
        EXPECT_TRUE(IsExtendedKeyData(navigation));
    }
    // Keypad 5 without NumLock, and keypad Enter: the extended Enter.
    EXPECT_EQ(VirtualKeyFromKeyval(GDK_KEY_KP_Begin), VK_CLEAR);
    // Keypad 5 with NumLock off is KP_Begin: it has its own virtual key, VK_CLEAR, but the same
    // key data as KP_5.
    EXPECT_EQ(KeyDataFromKeyval(GDK_KEY_KP_Begin, false), KeyDataFromKeyval(GDK_KEY_KP_5, false));
    EXPECT_EQ(VirtualKeyFromKeyval(GDK_KEY_KP_Enter), VirtualKeyFromKeyval(GDK_KEY_Return));
    // Keypad Enter differs from Return only by kKeyDataExtended in the key data.
    EXPECT_EQ(KeyDataFromKeyval(GDK_KEY_KP_Enter, false),
              KeyDataFromKeyval(GDK_KEY_Return, false) | kKeyDataExtended);
}

TEST(GtkKeys, RightModifiersAndReleasesAreInTheKeyData) {
    struct Case {
        unsigned left, right;
        // Right Shift is not extended; it differs from left Shift by its scan code alone.
        bool rightExtended; // else its own scan code tells it
    };
    const Case cases[] = {
        {GDK_KEY_Shift_L, GDK_KEY_Shift_R, false},
        {GDK_KEY_Control_L, GDK_KEY_Control_R, true},
        {GDK_KEY_Alt_L, GDK_KEY_Alt_R, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        EXPECT_EQ(VirtualKeyFromKeyval(c.left), VirtualKeyFromKeyval(c.right));
        const LPARAM left = KeyDataFromKeyval(c.left, false);
        const LPARAM right = KeyDataFromKeyval(c.right, false);
        // The right key's data differs either by the extended flag or by its scan code, as
        // rightExtended says.
        EXPECT_NE(left, right);
        EXPECT_FALSE(IsExtendedKeyData(left));
        EXPECT_EQ(IsExtendedKeyData(right), c.rightExtended);
        // A release is the press's key data with kKeyDataReleased set and nothing else changed.
        EXPECT_EQ(KeyDataFromKeyval(c.right, true), right | kKeyDataReleased);
    }
}

} // namespace
} // namespace VellumUI
