// Owners for the GTK back end's source files: one reference to a GObject,
// given back with g_object_unref when the holder goes, and a string GLib
// allocated, given back with g_free.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace VellumUI {

template <typename T> class GObjectRef {
public:
    GObjectRef() = default;
    // Takes over a reference the caller owns (a "transfer full" result).
    explicit GObjectRef(T* object) : m_object(object) {}
    ~GObjectRef() {
        if (m_object != nullptr) {
            g_object_unref(m_object);
        }
    }
    GObjectRef(GObjectRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GObjectRef& operator=(GObjectRef&& other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;

    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

struct GFreeRelease {
    void operator()(void* memory) const noexcept { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeRelease>;

} // namespace VellumUI
