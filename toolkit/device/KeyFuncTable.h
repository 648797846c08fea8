// The item table of the key function picker (KeyFuncTable.cpp).
#pragma once

#include <array>

namespace VellumUI {

struct KeyFuncRow {
    const wchar_t* captionOrIcon; // the icon file for function buttons
    int value;
    int left;
    int top;
    int width;
    int height;
};

extern const std::array<KeyFuncRow, 122> t_key_func_items;

} // namespace VellumUI
