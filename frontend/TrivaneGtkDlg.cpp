#include "frontend/TrivaneGtkDlg.h"

#include "frontend/ConversionDialog.h"
#include "frontend/DialogTexts.h"
#include "platform/NativePath.h"
#include "platform/Utf.h"

#include <gtk/gtk.h>

#include <clocale>
#include <string>

namespace {

std::string Utf8(std::u16string_view text)
{
    return platform::ToUtf8(text);
}

// Blanks around the bar belong to the Windows filter string; a GTK pattern
// with a blank in it would match nothing.
std::u16string_view Trimmed(std::u16string_view text)
{
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

// GTK 3 patterns are case-sensitive, the Windows dialog's are not: "*.skp"
// becomes "*.[sS][kK][pP]" so that MODEL.SKP is offered too.
std::string CaseFreePattern(std::u16string_view pattern)
{
    std::string result;
    for (const char c : Utf8(pattern)) {
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        if (lower || upper) {
            const char other = static_cast<char>(lower ? c - 'a' + 'A' : c - 'A' + 'a');
            result += {'[', c, other, ']'};
        } else {
            result += c;
        }
    }
    return result;
}

// The dialog's layout is given in dialog units: a quarter of the font's
// average character width across, an eighth of its height down.
class DialogUnits {
public:
    explicit DialogUnits(GtkWidget* widget)
    {
        PangoFontMetrics* metrics = pango_context_get_metrics(gtk_widget_get_pango_context(widget), nullptr, nullptr);
        m_charWidth = pango_font_metrics_get_approximate_char_width(metrics);
        m_charHeight = pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics);
        pango_font_metrics_unref(metrics);
    }
    int X(int units) const { return units * m_charWidth / 4 / PANGO_SCALE; }
    int Y(int units) const { return units * m_charHeight / 8 / PANGO_SCALE; }

private:
    int m_charWidth;
    int m_charHeight;
};

// The dialog window: the controls and message boxes for the shared logic.
class TrivaneGtkDlg : public IConversionDialogWindow {
public:
    TrivaneGtkDlg(CK2XLoader& loader, const DialogTexts& texts)
        : m_texts(texts), m_loop(g_main_loop_new(nullptr, FALSE)), m_logic(*this, &loader)
    {
        Build();
    }
    TrivaneGtkDlg(const TrivaneGtkDlg&) = delete;
    TrivaneGtkDlg& operator=(const TrivaneGtkDlg&) = delete;
    ~TrivaneGtkDlg()
    {
        gtk_widget_destroy(m_window);
        g_main_loop_unref(m_loop);
    }

    void Run()
    {
        m_logic.OnInitDialog();
        gtk_widget_show_all(m_window);
        gtk_widget_grab_focus(m_convert);
        g_main_loop_run(m_loop);
    }

    std::u16string FieldText(DialogField field) const override
    {
        return platform::FromUtf8(gtk_entry_get_text(Entry(field)));
    }

    void SetFieldText(DialogField field, std::u16string_view text) override
    {
        gtk_entry_set_text(Entry(field), Utf8(text).c_str());
    }

    void ShowMessage(DialogMessage message) override
    {
        const std::string text = Utf8(m_texts.String(static_cast<int>(message)));
        GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(m_window), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                                GTK_BUTTONS_OK, "%s", text.c_str());
        gtk_window_set_title(GTK_WINDOW(box), Utf8(kApplicationTitle).c_str());
        gtk_dialog_run(GTK_DIALOG(box));
        gtk_widget_destroy(box);
    }

private:
    GtkEntry* Entry(DialogField field) const
    {
        return GTK_ENTRY(field == DialogField::SkpPath ? m_skpPath : m_zvsPath);
    }

    GtkWidget* Label(std::u16string_view text)
    {
        GtkWidget* label = gtk_label_new(Utf8(text).c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        return label;
    }

    GtkWidget* Button(std::u16string_view text, int width, void (*clicked)(GtkButton*, gpointer))
    {
        GtkWidget* button = gtk_button_new_with_label(Utf8(text).c_str());
        gtk_widget_set_size_request(button, width, -1);
        g_signal_connect(button, "clicked", G_CALLBACK(clicked), this);
        return button;
    }

    // The controls of the Windows template, in its places: labels at the
    // left margin, entries indented below them, the browse button beside the
    // first entry, Convert and Close at the bottom right.
    void Build()
    {
        m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(m_window), Utf8(m_texts.caption).c_str());
        gtk_window_set_resizable(GTK_WINDOW(m_window), FALSE);
        gtk_window_set_position(GTK_WINDOW(m_window), GTK_WIN_POS_CENTER);
        // The Windows program's icon 128; the window manager picks its size.
        if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource("/org/trivane/dialog/Trivane.ico", nullptr)) {
            gtk_window_set_icon(GTK_WINDOW(m_window), icon);
            g_object_unref(icon);
        }
        const DialogUnits du(m_window);

        GtkWidget* grid = gtk_grid_new();
        gtk_widget_set_margin_start(grid, du.X(8));
        gtk_widget_set_margin_end(grid, du.X(7));
        gtk_widget_set_margin_top(grid, du.Y(9));
        gtk_widget_set_margin_bottom(grid, du.Y(7));
        gtk_container_add(GTK_CONTAINER(m_window), grid);

        gtk_grid_attach(GTK_GRID(grid), Label(m_texts.loadLabel), 0, 0, 3, 1);
        m_skpPath = gtk_entry_new();
        m_zvsPath = gtk_entry_new();
        for (GtkWidget* entry : {m_skpPath, m_zvsPath}) {
            gtk_widget_set_size_request(entry, du.X(208), -1);
            gtk_widget_set_margin_start(entry, du.X(16));
            gtk_widget_set_margin_top(entry, du.Y(6));
            gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        }
        gtk_grid_attach(GTK_GRID(grid), m_skpPath, 0, 1, 1, 1);
        GtkWidget* browse = Button(m_texts.browse, du.X(37), OnBrowseClicked);
        gtk_widget_set_margin_start(browse, du.X(5));
        // Level with the entry (the template has it 1 unit higher), so that
        // Tab goes from the entry to it as on Windows: GTK orders by place.
        gtk_widget_set_margin_top(browse, du.Y(6));
        gtk_grid_attach(GTK_GRID(grid), browse, 1, 1, 1, 1);

        GtkWidget* saveLabel = Label(m_texts.saveLabel);
        gtk_widget_set_margin_top(saveLabel, du.Y(19));
        gtk_grid_attach(GTK_GRID(grid), saveLabel, 0, 2, 2, 1);
        gtk_grid_attach(GTK_GRID(grid), m_zvsPath, 0, 3, 1, 1);

        GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, du.X(4));
        gtk_widget_set_halign(buttons, GTK_ALIGN_END);
        gtk_widget_set_margin_top(buttons, du.Y(16));
        m_convert = Button(m_texts.convert, du.X(50), OnConvertClicked);
        gtk_box_pack_start(GTK_BOX(buttons), m_convert, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(buttons), Button(m_texts.close, du.X(50), OnCloseClicked), FALSE, FALSE, 0);
        gtk_grid_attach(GTK_GRID(grid), buttons, 0, 4, 2, 1);

        // Convert is the default button: Enter in an entry presses it.
        gtk_widget_set_can_default(m_convert, TRUE);
        gtk_window_set_default(GTK_WINDOW(m_window), m_convert);

        g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKeyPress), this);
        g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
    }

    // The model the user picks in the file chooser; nothing when cancelled.
    void Browse()
    {
        const FileFilter parts = SplitFileFilter(m_texts.fileFilter);
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, Utf8(Trimmed(parts.description)).c_str());
        gtk_file_filter_add_pattern(filter, CaseFreePattern(Trimmed(parts.pattern)).c_str());
        GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
            Utf8(m_texts.fileTitle).c_str(), GTK_WINDOW(m_window), GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter); // takes the filter
        if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
            if (char* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
                m_logic.OnBrowse(platform::FromNativePath(chosen));
                g_free(chosen);
            }
        }
        g_object_unref(chooser);
    }

    static void OnBrowseClicked(GtkButton*, gpointer self) { static_cast<TrivaneGtkDlg*>(self)->Browse(); }
    // The conversion runs here, on the dialog's thread, which waits for it.
    static void OnConvertClicked(GtkButton*, gpointer self) { static_cast<TrivaneGtkDlg*>(self)->m_logic.OnConvert(); }
    static void OnCloseClicked(GtkButton*, gpointer self) { g_main_loop_quit(static_cast<TrivaneGtkDlg*>(self)->m_loop); }

    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self)
    {
        if (event->keyval != GDK_KEY_Escape) {
            return FALSE;
        }
        g_main_loop_quit(static_cast<TrivaneGtkDlg*>(self)->m_loop);
        return TRUE;
    }

    // The window's close button ends the dialog as Close does; the window
    // itself goes with the dialog object.
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self)
    {
        g_main_loop_quit(static_cast<TrivaneGtkDlg*>(self)->m_loop);
        return TRUE;
    }

    const DialogTexts& m_texts;
    GMainLoop* m_loop;
    GtkWidget* m_window = nullptr;
    GtkWidget* m_skpPath = nullptr;
    GtkWidget* m_zvsPath = nullptr;
    GtkWidget* m_convert = nullptr;
    CConversionDialog m_logic;
};

} // namespace

bool StartGtk()
{
    // The user's locale for texts and input, but numbers stay as in batch
    // mode, whatever the converter reads or writes with them.
    gtk_disable_setlocale();
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    return gtk_init_check(nullptr, nullptr);
}

void RunGtkConversionDialog(CK2XLoader* loader)
{
    TrivaneGtkDlg dialog(*loader, DialogTextsFor(UserDialogLanguage()));
    dialog.Run();
}
