/*
 * Provides the GTK back end's hosted text edit and its tooltip, built through MakeGtkTextEntry and
 * MakeGtkTooltip. The edit keeps its own copy of the style, rect and listener so that it can
 * rebuild its native widget, a GtkEntry or a GtkTextView in a scrolled window, when the multi-line
 * setting changes, and re-apply them to the new widget. GTK signals reach the object through
 * static callbacks that get `this` as their data; they pass events on to the listener or filter
 * the text being inserted. The tooltip is a popup window: a mouse move starts a GLib timeout that
 * shows it, and any other message hides it.
 */
#include "toolkit/platform/gtk/GtkServices.h"

#include "toolkit/platform/Messages.h"
#include "common/Utf.h"
#include "toolkit/platform/gtk/GObjectRef.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtk/gtk.h>

namespace VellumUI {

namespace {

// Before the tip appears, the pointer rests this long.
constexpr guint kTipDelayMs = 500;
// The tip sits below the pointer.
constexpr int kTipOffsetY = 20;

// Turns an ARGB value into a CSS rgba() string, with the alpha byte scaled to 0..1 at three
// decimals: 0x80FF0000 gives "rgba(255,0,0,0.502)".
std::string CssColour(std::uint32_t argb) {
    char text[64];
    std::snprintf(text, sizeof text, "rgba(%u,%u,%u,%.3f)", (argb >> 16) & 0xFF, (argb >> 8) & 0xFF,
                  argb & 0xFF, ((argb >> 24) & 0xFF) / 255.0);
    return text;
}

// The native edit hosted in the window's GtkFixed over the control: a
// GtkEntry for one line, or a word-wrapping GtkTextView in a scrolled window
// without scroll bars for several (Enter adds a line and the view follows
// the caret downward; nothing scrolls sideways). Either keeps to the rect it
// is given: its own minimum size is cut to nothing, so that a narrow field
// neither spills over its neighbours nor makes the window grow.
class GtkTextEntry : public TextEntry {
public:
    // The CSS provider must exist before Build, which attaches it to both widgets; the edit starts
    // single-line and hidden.
    explicit GtkTextEntry(GtkWidget* fixed) : m_fixed(fixed) {
        m_css = GObjectRef<GtkCssProvider>(gtk_css_provider_new());
        Build(false);
    }

    // Drop destroys only widgets that still exist; if the window went first, the weak pointers
    // have already been set to null.
    ~GtkTextEntry() override { Drop(); }

    void SetStyle(const Style& style) override {
        // Compared before m_style is overwritten, since afterwards the old kind is no longer
        // known.
        const bool rebuild = style.multiLine != m_style.multiLine;
        m_style = style;
        if (rebuild) {
            // The other kind of native edit takes over text, place and
            // visibility.
            const std::wstring text = GetText();
            const bool visible = IsVisible();
            Build(style.multiLine);
            // Build placed the new host only at the rect's corner; SetRect also gives it its size.
            SetRect(m_rect);
            SetText(text);
            Show(visible);
        }
        // m_edit is null if the window destroyed the widgets, in which case there is nothing left
        // to style.
        if (!m_edit) {
            return;
        }
        if (m_style.multiLine) {
            StyleView(GTK_TEXT_VIEW(m_edit));
        } else {
            StyleEntry(GTK_ENTRY(m_edit));
        }
        // The CSS is rebuilt on every style change; its selectors cover both kinds of edit.
        LoadCss();
    }

    // The rect is stored even when there is no host, so a later rebuild can reuse it. Each side is
    // at least 1, so a rect 0 pixels wide requests a width of 1.
    void SetRect(const Rect& r) override {
        m_rect = r;
        if (!m_host) {
            return;
        }
        gtk_fixed_move(GTK_FIXED(m_fixed), m_host, r.left, r.top);
        gtk_widget_set_size_request(m_host, std::max(1, r.Width()), std::max(1, r.Height()));
    }

    void SetText(const std::wstring& text) override {
        if (!m_edit) {
            return;
        }
        const std::string utf8 = Common::WideToUtf8(text);
        if (m_style.multiLine) {
            // A length of -1 means the UTF-8 string is NUL-terminated.
            gtk_text_buffer_set_text(Buffer(), utf8.c_str(), -1);
        } else {
            gtk_entry_set_text(GTK_ENTRY(m_edit), utf8.c_str());
        }
    }

    std::wstring GetText() const override {
        if (!m_edit) {
            return {};
        }
        if (!m_style.multiLine) {
            return Common::Utf8ToWide(gtk_entry_get_text(GTK_ENTRY(m_edit)));
        }
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(Buffer(), &start, &end);
        // Takes the whole buffer between its bounds; FALSE leaves out hidden characters. The copy
        // GTK returns is freed once converted.
        gchar* text = gtk_text_buffer_get_text(Buffer(), &start, &end, FALSE);
        std::wstring out = Common::Utf8ToWide(text ? text : "");
        g_free(text);
        return out;
    }

    // Shows or hides the host, not the edit, because the host is what stands in the fixed.
    void Show(bool show) override {
        if (!m_host) {
            return;
        }
        if (show) {
            gtk_widget_show(m_host);
        } else {
            gtk_widget_hide(m_host);
        }
    }

    bool IsVisible() const override { return m_host && gtk_widget_get_visible(m_host); }

    void SetEnabled(bool enabled) override {
        if (m_host) {
            gtk_widget_set_sensitive(m_host, enabled);
        }
    }

    // Puts the caret at the end: the text view moves its insert mark to the end iterator and
    // scrolls it into view, and for the entry -1 means the end position.
    void Focus() override {
        if (!m_edit) {
            return;
        }
        gtk_widget_grab_focus(m_edit);
        if (m_style.multiLine) {
            GtkTextIter end;
            gtk_text_buffer_get_end_iter(Buffer(), &end);
            gtk_text_buffer_place_cursor(Buffer(), &end);
            gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(m_edit),
                                               gtk_text_buffer_get_insert(Buffer()));
        } else {
            gtk_editable_set_position(GTK_EDITABLE(m_edit), -1);
        }
    }

    bool HasFocus() const override { return m_edit && gtk_widget_has_focus(m_edit); }

    void SetListener(Listener listener) override { m_listener = std::move(listener); }

private:
    // Valid only while m_edit is a text view; callers check multiLine or GTK_IS_TEXT_VIEW first.
    GtkTextBuffer* Buffer() const { return gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_edit)); }

    // Makes the native edit of the kind asked for, hidden, in the fixed.
    void Build(bool multiLine) {
        // Dropping first means each object holds at most one native edit, and the old widget's
        // handlers are gone before the new one is made.
        Drop();
        GtkWidget* edit = nullptr;
        if (multiLine) {
            m_host = gtk_scrolled_window_new(nullptr, nullptr);
            // No scroll bars, no sideways scrolling: lines wrap, and the view
            // scrolls vertically to the caret by itself.
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m_host), GTK_POLICY_NEVER,
                                           GTK_POLICY_EXTERNAL);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(m_host), GTK_SHADOW_NONE);
            gtk_scrolled_window_set_kinetic_scrolling(GTK_SCROLLED_WINDOW(m_host), FALSE);
            edit = gtk_text_view_new();
            // Wraps at word boundaries and falls back to characters inside a long word, so no line
            // runs sideways.
            gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(edit), GTK_WRAP_WORD_CHAR);
            gtk_container_add(GTK_CONTAINER(m_host), edit);
            gtk_widget_show(edit);
            GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(edit));
            // These handlers sit on the buffer, not the view, which is why Drop disconnects the
            // buffer separately.
            g_signal_connect(buffer, "changed", G_CALLBACK(OnBufferChanged), this);
            g_signal_connect(buffer, "insert-text", G_CALLBACK(OnBufferInsert), this);
        } else {
            edit = gtk_entry_new();
            // A single-line entry is its own host.
            m_host = edit;
            g_signal_connect(edit, "changed", G_CALLBACK(OnChanged), this);
            g_signal_connect(edit, "activate", G_CALLBACK(OnActivate), this);
            g_signal_connect(edit, "insert-text", G_CALLBACK(OnInsert), this);
        }
        m_edit = edit;
        // The window may go first; then the widgets are gone with it.
        g_object_add_weak_pointer(G_OBJECT(m_host), reinterpret_cast<gpointer*>(&m_host));
        g_object_add_weak_pointer(G_OBJECT(m_edit), reinterpret_cast<gpointer*>(&m_edit));
        g_signal_connect(m_edit, "focus-out-event", G_CALLBACK(OnFocusOut), this);
        // Both widgets take the provider, because the CSS has rules for the entry, scrolledwindow
        // and textview nodes.
        for (GtkWidget* w : {m_host, m_edit}) {
            gtk_style_context_add_provider(gtk_widget_get_style_context(w),
                                           GTK_STYLE_PROVIDER(m_css.get()),
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        }
        gtk_fixed_put(GTK_FIXED(m_fixed), m_host, m_rect.left, m_rect.top);
        // Keeps the edit hidden when the window's children are all shown at once; only Show
        // reveals it.
        gtk_widget_set_no_show_all(m_host, TRUE);
    }

    // Removes the native edit, if there is one, without a word to the
    // listener.
    void Drop() {
        if (m_edit) {
            // Removes every handler whose data is this object, so no callback can reach it after
            // it is gone.
            g_signal_handlers_disconnect_matched(m_edit, G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                 nullptr, this);
            if (GTK_IS_TEXT_VIEW(m_edit)) {
                g_signal_handlers_disconnect_matched(Buffer(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                     nullptr, this);
            }
            g_object_remove_weak_pointer(G_OBJECT(m_edit), reinterpret_cast<gpointer*>(&m_edit));
            m_edit = nullptr;
        }
        if (m_host) {
            // The weak pointer is removed and the field cleared before the destroy, so destroying
            // the widget does not write into m_host. For a multi-line edit, destroying the
            // scrolled window also takes the text view inside it.
            GtkWidget* host = m_host;
            g_object_remove_weak_pointer(G_OBJECT(m_host), reinterpret_cast<gpointer*>(&m_host));
            m_host = nullptr;
            gtk_widget_destroy(host);
        }
    }

    void StyleEntry(GtkEntry* entry) const {
        gtk_entry_set_visibility(entry, !m_style.password);
        if (m_style.password) {
            gtk_entry_set_invisible_char(entry, static_cast<gunichar>(m_style.passwordChar));
        }
        // A negative limit is clamped to 0, which GtkEntry treats as having no limit.
        gtk_entry_set_max_length(entry, std::max(0, m_style.limit));
        gtk_editable_set_editable(GTK_EDITABLE(entry), !m_style.readOnly);
        // Alignment 1 centres the text, 2 puts it on the right, and any other value puts it on the
        // left; StyleView uses the same coding.
        gtk_entry_set_alignment(entry, m_style.alignment == 1   ? 0.5f
                                       : m_style.alignment == 2 ? 1.0f
                                                                : 0.0f);
        gtk_entry_set_has_frame(entry, FALSE);
        // No minimum width of its own (GTK's default is 150 pixels): the
        // entry is as wide as its rect.
        gtk_entry_set_width_chars(entry, 0);
    }

    void StyleView(GtkTextView* view) const {
        gtk_text_view_set_editable(view, !m_style.readOnly);
        gtk_text_view_set_justification(view, m_style.alignment == 1   ? GTK_JUSTIFY_CENTER
                                              : m_style.alignment == 2 ? GTK_JUSTIFY_RIGHT
                                                                       : GTK_JUSTIFY_LEFT);
        // Zero margins make the text start at the rect's edge, as the entry's does.
        gtk_text_view_set_left_margin(view, 0);
        gtk_text_view_set_right_margin(view, 0);
        gtk_text_view_set_top_margin(view, 0);
        gtk_text_view_set_bottom_margin(view, 0);
    }

    void LoadCss() const {
        std::string font;
        if (!m_style.fontFace.empty()) {
            font += " font-family: \"" + Common::WideToUtf8(m_style.fontFace) + "\";";
        }
        // The size is at least 1 pixel: a fontPixels of 0 gives "font-size: 1px;".
        font += " font-size: " + std::to_string(std::max(1, m_style.fontPixels)) + "px;";
        font += m_style.bold ? " font-weight: bold;" : "";
        font += m_style.italic ? " font-style: italic;" : "";
        font += m_style.underline ? " text-decoration: underline;" : "";
        font += " color: " + CssColour(m_style.textColor) + ";";
        // A background is set only when the alpha byte is non-zero; a fully transparent backColor
        // leaves the theme's background.
        const std::string back =
            m_style.backColor >> 24 ? " background: " + CssColour(m_style.backColor) + ";" : "";
        // Zero minimum sizes let the rect alone decide the widget's size, so a narrow field
        // neither overlaps its neighbours nor makes the window grow.
        std::string css = "entry { border: none; box-shadow: none; padding: 0; min-height: 0;"
                          " min-width: 0;" +
                          font + back + " }";
        css += " scrolledwindow { border: none; min-height: 0; min-width: 0; }"
               " scrolledwindow undershoot, scrolledwindow overshoot { background: none; }";
        // The font goes on both the view and its text node, while the background goes only on the
        // text node.
        css += " textview {" + font + " } textview text {" + font + back + " }";
        // Parse errors are not reported, since no GError is passed.
        gtk_css_provider_load_from_data(m_css.get(), css.c_str(), -1, nullptr);
    }

    void Changed() {
        if (m_listener.changed) {
            m_listener.changed();
        }
    }
    // Whether `text` may go in: digits only where asked.
    bool Accepts(std::string_view text) const {
        // Every byte must be an ASCII digit; an empty insert passes, and any multibyte UTF-8
        // character fails.
        if (!m_style.digitsOnly) {
            return true;
        }
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    // Static callbacks that recover the object from the signal's data pointer.
    static void OnChanged(GtkEditable*, gpointer data) {
        static_cast<GtkTextEntry*>(data)->Changed();
    }
    static void OnBufferChanged(GtkTextBuffer*, gpointer data) {
        static_cast<GtkTextEntry*>(data)->Changed();
    }
    static gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
        auto* self = static_cast<GtkTextEntry*>(data);
        if (self->m_listener.focusLost) {
            self->m_listener.focusLost();
        }
        // FALSE lets GTK's own focus-out handling continue.
        return FALSE;
    }
    // Only the single-line entry connects this; in the text view, Enter adds a line.
    static void OnActivate(GtkEntry*, gpointer data) {
        auto* self = static_cast<GtkTextEntry*>(data);
        if (self->m_listener.activated) {
            self->m_listener.activated();
        }
    }
    static void OnInsert(GtkEditable* editable, const gchar* text, gint length, gint*,
                         gpointer data) {
        auto* self = static_cast<GtkTextEntry*>(data);
        // A negative length means the text is NUL-terminated.
        const std::string_view inserted(text, length < 0 ? std::strlen(text) : size_t(length));
        // Rejection stops the whole insert: pasting "12a" with digitsOnly inserts nothing.
        if (!self->Accepts(inserted)) {
            g_signal_stop_emission_by_name(editable, "insert-text");
        }
    }
    // The text view has no length limit of its own: what would go past the
    // limit is cut, whole characters, before it goes in.
    static void OnBufferInsert(GtkTextBuffer* buffer, GtkTextIter* at, const gchar* text,
                               gint length, gpointer data) {
        auto* self = static_cast<GtkTextEntry*>(data);
        const std::string_view inserted(text, length < 0 ? std::strlen(text) : size_t(length));
        if (!self->Accepts(inserted)) {
            g_signal_stop_emission_by_name(buffer, "insert-text");
            return;
        }
        // The limit counts characters, not bytes; 0 or less means there is no limit.
        const int limit = self->m_style.limit;
        if (limit <= 0) {
            return;
        }
        // For example, with a limit of 10, 8 characters in the buffer and a paste of "abcd", room
        // is 2 and count is 4, so the default insert is stopped and only "ab" goes in.
        const glong room = std::max<glong>(0, limit - gtk_text_buffer_get_char_count(buffer));
        const glong count = g_utf8_strlen(inserted.data(), static_cast<gssize>(inserted.size()));
        if (count <= room) {
            return;
        }
        g_signal_stop_emission_by_name(buffer, "insert-text");
        // With no room left, nothing goes in.
        if (room > 0) {
            // Cuts after `room` whole characters, so a multibyte character is never split.
            const gchar* cut = g_utf8_offset_to_pointer(inserted.data(), room);
            // Blocking the handler keeps the shortened insert from being filtered again by this
            // same handler.
            g_signal_handlers_block_by_func(buffer, reinterpret_cast<gpointer>(OnBufferInsert),
                                            data);
            gtk_text_buffer_insert(buffer, at, inserted.data(),
                                   static_cast<gint>(cut - inserted.data()));
            g_signal_handlers_unblock_by_func(buffer, reinterpret_cast<gpointer>(OnBufferInsert),
                                              data);
        }
    }

    // The window's GtkFixed; this object does not own it.
    GtkWidget* m_fixed;
    // What stands in the fixed (the entry, or the view's scrolled window)
    // and the edit itself.
    GtkWidget* m_host = nullptr;
    GtkWidget* m_edit = nullptr;
    GObjectRef<GtkCssProvider> m_css;
    Style m_style;
    Rect m_rect;
    Listener m_listener;
};

// A popup with a label, shown after the pointer rests over the owner.
class GtkTooltip : public TooltipWindow {
public:
    GtkTooltip(GtkWidget* owner, Platform& platform) : m_platform(platform) {
        m_window = gtk_window_new(GTK_WINDOW_POPUP);
        // The tooltip is transient for the owner window and marked as a tooltip for the window
        // manager.
        gtk_window_set_transient_for(GTK_WINDOW(m_window), GTK_WINDOW(owner));
        gtk_window_set_type_hint(GTK_WINDOW(m_window), GDK_WINDOW_TYPE_HINT_TOOLTIP);
        m_label = gtk_label_new("");
        // Wrapping lets SetMaxWidth's character limit break long text across lines.
        gtk_label_set_line_wrap(GTK_LABEL(m_label), TRUE);
        gtk_container_add(GTK_CONTAINER(m_window), m_label);
        gtk_widget_show(m_label);
        const GObjectRef<GtkCssProvider> css(gtk_css_provider_new());
        gtk_css_provider_load_from_data(css.get(),
                                        "window { background: white; border: 1px solid #767676; } "
                                        "label { padding: 2px 4px; color: black; }",
                                        -1, nullptr);
        for (GtkWidget* w : {m_window, m_label}) {
            gtk_style_context_add_provider(gtk_widget_get_style_context(w),
                                           GTK_STYLE_PROVIDER(css.get()),
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        }
    }

    ~GtkTooltip() override {
        // The pending timer is cancelled first, so OnDelay never runs on a destroyed object.
        Cancel();
        gtk_widget_destroy(m_window);
    }

    void SetText(const std::wstring& text) override {
        m_text = text;
        gtk_label_set_text(GTK_LABEL(m_label), Common::WideToUtf8(text).c_str());
        // RelayEvent and OnDelay never show an empty tip, and an empty text hides one that is
        // showing.
        if (text.empty()) {
            Hide();
        }
    }
    std::wstring GetText() const override { return m_text; }
    void Activate(bool active) override {
        m_active = active;
        if (!active) {
            Hide();
        }
    }
    bool IsActive() const override { return m_active; }
    void SetMaxWidth(int pixels) override {
        // Characters of about 7 pixels.
        gtk_label_set_max_width_chars(GTK_LABEL(m_label), std::max(1, pixels / 7));
    }

    void RelayEvent(const Msg& msg) override {
        // Any message other than a mouse move hides the tip and cancels a pending show.
        if (msg.message != WM_MOUSEMOVE) {
            Hide();
            return;
        }
        // While the tip is visible, mouse moves leave it where it is; while it is hidden, each
        // move restarts the delay, so it appears only once the pointer rests.
        if (!m_active || m_text.empty() || gtk_widget_get_visible(m_window)) {
            return;
        }
        Cancel();
        m_timer = g_timeout_add(kTipDelayMs, &GtkTooltip::OnDelay, this);
    }

private:
    static gboolean OnDelay(gpointer data) {
        auto* self = static_cast<GtkTooltip*>(data);
        // Cleared first because returning G_SOURCE_REMOVE ends the source, so Cancel must not
        // remove it again.
        self->m_timer = 0;
        // Checked again because the text or the active state may have changed during the delay;
        // the tip is placed 20 pixels below the cursor.
        if (self->m_active && !self->m_text.empty()) {
            const Point p = self->m_platform.GetCursorPos();
            gtk_window_move(GTK_WINDOW(self->m_window), p.x, p.y + kTipOffsetY);
            gtk_widget_show(self->m_window);
        }
        return G_SOURCE_REMOVE;
    }
    void Cancel() {
        if (m_timer) {
            g_source_remove(m_timer);
            m_timer = 0;
        }
    }
    void Hide() {
        Cancel();
        gtk_widget_hide(m_window);
    }

    Platform& m_platform;
    GtkWidget* m_window;
    GtkWidget* m_label;
    std::wstring m_text;
    bool m_active = false;
    guint m_timer = 0;
};

} // namespace

// `fixed` is the window's GtkFixed, passed as void*.
std::unique_ptr<TextEntry> MakeGtkTextEntry(void* fixed) {
    return std::make_unique<GtkTextEntry>(static_cast<GtkWidget*>(fixed));
}

// `owner` is the owner's GtkWindow widget. The tooltip stores a reference to `platform` for cursor
// positions, so the platform must outlive it.
std::unique_ptr<TooltipWindow> MakeGtkTooltip(void* owner, Platform& platform) {
    return std::make_unique<GtkTooltip>(static_cast<GtkWidget*>(owner), platform);
}

} // namespace VellumUI
