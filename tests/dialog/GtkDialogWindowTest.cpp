// trivane started without parameters, its GTK dialog driven as a user would:
// keystrokes through the X server (xdotool), the windows' titles from X and
// their texts from the accessibility interface. Needs a display and a
// session bus (with-display.sh). The language expected is English, or
// Japanese with TRIVANE_DIALOG_LANGUAGE=ja.
#include "PathText.h"
#include "ProgramRun.h"
#include "ScratchFolder.h"
#include "frontend/DialogTexts.h"
#include "platform/Utf.h"

#include <atspi/atspi-constants.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each WaitFor gives up after this long, polling every 50 ms in between, so one failed wait adds
// about 20 seconds to a test run.
constexpr auto kPatience = std::chrono::seconds(20);

// Only the exact value "ja" selects Japanese; an unset variable, or any other value such as "JA",
// means English.
const DialogTexts& Expected()
{
    const char* language = std::getenv("TRIVANE_DIALOG_LANGUAGE");
    const bool japanese = language != nullptr && std::string(language) == "ja";
    return DialogTextsFor(japanese ? DialogLanguage::Japanese : DialogLanguage::English);
}

// DialogTexts holds UTF-16 strings, while accessible names and texts arrive over D-Bus as UTF-8,
// so every comparison goes through this.
std::string Utf8(std::u16string_view text)
{
    return platform::ToUtf8(text);
}

// A missing or unreadable file gives an empty string, which the first test's non-empty check then
// catches.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls until the condition holds; false when it never did in time.
bool WaitFor(const std::function<bool()>& condition)
{
    // The steady clock keeps wall-clock changes from moving the deadline. The condition is checked
    // before the deadline is, so a condition already true returns at once without sleeping.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A tool's output, its arguments each quoted for the shell; it gets at most
// 20 seconds.
std::string ToolOutput(const std::string& tool, const std::vector<std::string>& arguments)
{
    // The tool name is not quoted, only the arguments. Each argument is wrapped in single quotes,
    // and an embedded quote becomes '\'' (close, escaped quote, reopen), so it's turns into
    // 'it'\''s'.
    std::string command = "timeout 20 " + tool;
    for (const std::string& argument : arguments) {
        command += " '";
        for (const char c : argument) {
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        command += "'";
    }
    std::string output;
    // If popen fails, the result is empty. fgets reads 256-byte pieces that are appended in turn,
    // so longer lines arrive whole. The tool's exit status is not looked at.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        ::pclose(pipe);
    }
    // Trailing newlines are stripped so that a window id can be passed straight back as an
    // argument, and so that "which" finding nothing gives an empty string.
    while (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return output;
}

std::string Xdotool(const std::vector<std::string>& arguments)
{
    return ToolOutput("xdotool", arguments);
}

// The X window of this process with this exact title, waited for; it then
// gets the keyboard, as a window manager would give it to a new window.
std::string FocusWindow(int pid, const std::string& title)
{
    // The name pattern is anchored at both ends so that only the whole title matches. --sync makes
    // the search block until a match appears, bounded by the 20-second timeout, and an empty
    // result means no window showed up.
    const std::string window = Xdotool({"search", "--sync", "--onlyvisible", "--limit", "1", "--pid",
                                        std::to_string(pid), "--name", "^" + title + "$"});
    if (!window.empty()) {
        // --sync waits until the focus has really moved, so the keystrokes that follow go to this
        // window.
        Xdotool({"windowfocus", "--sync", window});
    }
    return window;
}

void Key(const std::string& key)
{
    // --clearmodifiers lifts any held modifiers while the key is sent, so a combination such as
    // "ctrl+a" is sent exactly as named.
    Xdotool({"key", "--clearmodifiers", key});
}

void Type(const std::string& text)
{
    // Two milliseconds between keystrokes.
    Xdotool({"type", "--delay", "2", text});
}

// The accessibility bus, asked for plainly through GDBus: the event
// handling of the client library can deadlock a process that only polls.
GDBusConnection* AccessibilityBus()
{
    // The function-local static builds the connection once, on the first call, and every Node call
    // shares it. If either step fails, it stays null for the rest of the process, because the
    // lambda never runs again.
    static GDBusConnection* bus = [] {
        GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!session) {
            return static_cast<GDBusConnection*>(nullptr);
        }
        // The session bus only tells the address of the separate accessibility bus; the 5000 ms
        // timeout keeps a missing service from hanging the test.
        GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                      "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (!reply) {
            return static_cast<GDBusConnection*>(nullptr);
        }
        const gchar* address = nullptr;
        // "&s" borrows the string from inside the reply, so the reply must outlive the connect
        // call below.
        g_variant_get(reply, "(&s)", &address);
        GDBusConnection* a11y = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        // This can only be released here, once the borrowed address has been used.
        g_variant_unref(reply);
        return a11y;
    }();
    return bus;
}

// One accessible object: the bus name of its program and its path there.
class Node {
public:
    Node() = default;
    Node(std::string bus, std::string path) : m_bus(std::move(bus)), m_path(std::move(path)) {}
    // An empty bus name marks "not found", which is what the lookup functions return and what
    // WaitFor conditions test.
    explicit operator bool() const { return !m_bus.empty(); }

    // The registry's root object; its children are the applications registered on the
    // accessibility bus.
    static Node Desktop() { return Node("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"); }

    // Asks the bus daemon which process owns the node's bus name. A failed call gives 0, which
    // never matches a started program's pid.
    int ProcessId() const
    {
        GVariant* reply = g_dbus_connection_call_sync(
            AccessibilityBus(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetConnectionUnixProcessID", g_variant_new("(s)", m_bus.c_str()), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        guint32 pid = 0;
        if (reply) {
            g_variant_get(reply, "(u)", &pid);
            g_variant_unref(reply);
        }
        return static_cast<int>(pid);
    }

    // A failed call, for example on an object that has already gone away, gives
    // ATSPI_ROLE_INVALID.
    AtspiRole Role() const
    {
        guint32 role = ATSPI_ROLE_INVALID;
        if (GVariant* reply = Call("org.a11y.atspi.Accessible", "GetRole", nullptr, "(u)")) {
            g_variant_get(reply, "(u)", &role);
            g_variant_unref(reply);
        }
        return static_cast<AtspiRole>(role);
    }

    // Name is read as a D-Bus property, so the reply wraps it in a variant; only a string value is
    // taken, and anything else leaves the name empty.
    std::string Name() const
    {
        std::string name;
        if (GVariant* reply = Call("org.freedesktop.DBus.Properties", "Get",
                                   g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"), "(v)")) {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
                name = g_variant_get_string(value, nullptr);
            }
            g_variant_unref(value);
            g_variant_unref(reply);
        }
        return name;
    }

    // Each child is a (bus name, object path) pair and may live under a different bus name, as the
    // desktop's applications do. The borrowed "&s&o" strings are copied into std::string before
    // g_variant_iter_loop frees them on the next step.
    std::vector<Node> Children() const
    {
        std::vector<Node> children;
        if (GVariant* reply = Call("org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))")) {
            GVariantIter* iter = nullptr;
            g_variant_get(reply, "(a(so))", &iter);
            const gchar* bus = nullptr;
            const gchar* path = nullptr;
            while (g_variant_iter_loop(iter, "(&s&o)", &bus, &path)) {
                children.emplace_back(bus, path);
            }
            g_variant_iter_free(iter);
            g_variant_unref(reply);
        }
        return children;
    }

    // This node and everything below it with the given role.
    void Collect(AtspiRole role, std::vector<Node>& found) const
    {
        // A depth-first walk in tree order that costs two D-Bus round trips per node. A node whose
        // calls fail yields no children, so the walk stops there.
        if (Role() == role) {
            found.push_back(*this);
        }
        for (const Node& child : Children()) {
            child.Collect(role, found);
        }
    }
    std::vector<Node> All(AtspiRole role) const
    {
        std::vector<Node> found;
        Collect(role, found);
        return found;
    }

    std::string Text() const
    {
        std::string text;
        // An end offset of -1 asks for the text through to its end. A node without the Text
        // interface gives an empty string.
        if (GVariant* reply = Call("org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1), "(s)")) {
            const gchar* contents = nullptr;
            g_variant_get(reply, "(&s)", &contents);
            text = contents;
            g_variant_unref(reply);
        }
        return text;
    }

    // GetState returns the state set as an array of 32-bit words, and state n is bit n % 32 of
    // word n / 32; a state numbered 35, for instance, would be bit 3 of word 1.
    bool Focused() const
    {
        bool focused = false;
        if (GVariant* reply = Call("org.a11y.atspi.Accessible", "GetState", nullptr, "(au)")) {
            GVariantIter* iter = nullptr;
            g_variant_get(reply, "(au)", &iter);
            guint32 word = 0;
            for (int index = 0; g_variant_iter_next(iter, "u", &word); ++index) {
                if (index == ATSPI_STATE_FOCUSED / 32) {
                    focused = (word >> (ATSPI_STATE_FOCUSED % 32)) & 1u;
                }
            }
            g_variant_iter_free(iter);
            g_variant_unref(reply);
        }
        return focused;
    }

    // The distance from the window's top.
    int Top() const
    {
        gint32 x = 0;
        gint32 y = -1;
        if (GVariant* reply = Call("org.a11y.atspi.Component", "GetPosition",
                                   g_variant_new("(u)", static_cast<guint32>(ATSPI_COORD_TYPE_WINDOW)), "(ii)")) {
            g_variant_get(reply, "(ii)", &x, &y);
            g_variant_unref(reply);
        }
        return y;
    }

    // The reply's boolean is ignored; callers poll Focused() afterwards, because focus can arrive
    // later.
    void GrabFocus() const
    {
        if (GVariant* reply = Call("org.a11y.atspi.Component", "GrabFocus", nullptr, "(b)")) {
            g_variant_unref(reply);
        }
    }

private:
    // The result is null on error, on timeout after 5000 ms, or when the reply does not match
    // replyType. Otherwise the caller owns the reply and must unref it. A floating parameters
    // variant is consumed by the call.
    GVariant* Call(const char* interface, const char* method, GVariant* parameters, const char* replyType) const
    {
        return g_dbus_connection_call_sync(AccessibilityBus(), m_bus.c_str(), m_path.c_str(), interface, method,
                                           parameters, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, 5000,
                                           nullptr, nullptr);
    }

    std::string m_bus;
    std::string m_path;
};

// The accessible application of this process.
Node Application(int pid)
{
    // Each application costs one pid query, and the first one owned by this pid wins.
    for (Node& application : Node::Desktop().Children()) {
        if (application.ProcessId() == pid) {
            return std::move(application);
        }
    }
    return Node();
}

// A top-level window of the application by its title.
Node Window(int pid, const std::string& title)
{
    // Only the application's direct children are compared, by exact name. An empty Node comes back
    // while the application is not yet registered or has no such window, which is why callers poll
    // this.
    const Node application = Application(pid);
    if (application) {
        for (Node& window : application.Children()) {
            if (window.Name() == title) {
                return std::move(window);
            }
        }
    }
    return Node();
}

// A multiset ignores order but keeps duplicates, so comparing with an expected multiset checks how
// many times each name occurs.
std::multiset<std::string> Names(const std::vector<Node>& nodes)
{
    std::multiset<std::string> names;
    for (const Node& node : nodes) {
        names.insert(node.Name());
    }
    return names;
}

class GtkDialogWindow : public testing::Test {
protected:
    // EXPECT rather than ASSERT, because a fixture's constructor cannot return early; the test
    // then fails at its first accessibility lookup.
    GtkDialogWindow() { EXPECT_NE(AccessibilityBus(), nullptr) << "no accessibility bus"; }

    ~GtkDialogWindow() override
    {
        // Kills only a started program that WaitForEnd has not already reaped, and reaps it
        // afterwards.
        if (m_program.pid > 0 && !m_ended) {
            ::kill(m_program.pid, SIGKILL);
            WaitForProgram(m_program);
        }
    }

    // trivane without parameters; its dialog, found and given the keyboard.
    Node Start()
    {
        m_program = StartProgram(TRIVANE_PROGRAM, {}, m_work.Path(), {});
        // The X window is found and focused first, so keystrokes reach it. The accessible dialog
        // is then polled for, since the program's accessible tree can register later than the
        // window maps.
        m_window = FocusWindow(m_program.pid, Caption());
        EXPECT_FALSE(m_window.empty()) << "no dialog window";
        Node dialog;
        EXPECT_TRUE(WaitFor([&] { return bool(dialog = Window(m_program.pid, Caption())); }));
        return dialog;
    }

    // Waits for the message box, checks its text, answers it with the key.
    void AnswerMessage(const std::u16string_view expected, const std::string& key)
    {
        // The message box's title does not depend on the language.
        const std::string title = "Trivane";
        ASSERT_FALSE(FocusWindow(m_program.pid, title).empty()) << "no message box";
        Node box;
        ASSERT_TRUE(WaitFor([&] { return bool(box = Window(m_program.pid, title)); }));
        // The only button is OK, so the key sent below can only answer it.
        EXPECT_EQ(box.All(ATSPI_ROLE_PUSH_BUTTON).size(), 1u); // OK
        EXPECT_EQ(Names(box.All(ATSPI_ROLE_LABEL)).count(Utf8(expected)), 1u);
        // The box got the keyboard from FocusWindow above, so the key goes to it.
        Key(key);
        EXPECT_TRUE(WaitFor([&] { return !Window(m_program.pid, title); })) << "the message box stays";
        // Gives the keyboard back to the dialog, so the next keystrokes reach its entries.
        FocusWindow(m_program.pid, Caption());
    }

    // Ends when the program has; its exit status, or -1 if it never ended.
    int WaitForEnd()
    {
        // The application leaving the accessible desktop is taken as the sign that the program
        // ended. Only then is WaitForProgram called, which does not come back until the program
        // has ended. The result is -1 if the program is still registered after 20 seconds, or if
        // it did not exit normally.
        const bool ended = WaitFor([&] { return !Application(m_program.pid); });
        if (!ended) {
            return -1;
        }
        const ProgramOutput run = WaitForProgram(m_program);
        // Keeps the destructor from killing an already reaped pid.
        m_ended = true;
        return run.exited ? run.exitStatus : -1;
    }

    static std::string Caption() { return Utf8(Expected().caption); }

    // The scratch folder in which the program is started; the converted outputs are written into
    // it too.
    test_support::ScratchFolder m_work{"trivane-gtk-dialog-"};
    StartedProgram m_program;
    std::string m_window; // the dialog's X window
    bool m_ended = false;
};

TEST_F(GtkDialogWindow, ShowsTheTemplatesControlsAndConvertsEachTimeConvertIsPressed)
{
    const DialogTexts& texts = Expected();
    const Node dialog = Start();
    ASSERT_TRUE(dialog);
    // The dialog is a top-level frame and not a dialog role.
    EXPECT_EQ(dialog.Role(), ATSPI_ROLE_FRAME);
    // Exactly these two labels, each once.
    EXPECT_EQ(Names(dialog.All(ATSPI_ROLE_LABEL)),
              (std::multiset<std::string>{Utf8(texts.loadLabel), Utf8(texts.saveLabel)}));
    const std::vector<Node> buttons = dialog.All(ATSPI_ROLE_PUSH_BUTTON);
    EXPECT_EQ(Names(buttons),
              (std::multiset<std::string>{Utf8(texts.convert), Utf8(texts.close), Utf8(texts.browse)}));
    // The entries in layout order: the model's above the output's.
    std::vector<Node> entries = dialog.All(ATSPI_ROLE_TEXT);
    ASSERT_EQ(entries.size(), 2u);
    // Tree order need not follow layout, so the entries are sorted by their distance from the
    // window's top.
    if (entries[0].Top() > entries[1].Top()) {
        std::swap(entries[0], entries[1]);
    }
    const Node& model = entries[0];
    const Node& output = entries[1];
    EXPECT_EQ(model.Text(), "");
    EXPECT_EQ(output.Text(), "");
    // Only Convert is waited for, since initial focus can land after the window appears; the other
    // buttons must not hold it.
    for (const Node& button : buttons) {
        if (button.Name() == Utf8(texts.convert)) {
            EXPECT_TRUE(WaitFor([&] { return button.Focused(); })) << "Convert has no focus";
        } else {
            EXPECT_FALSE(button.Focused()) << button.Name();
        }
    }

    // Convert has the focus: space presses it, with nothing to convert.
    Key("space");
    // With both entries empty, conversion fails. Return presses the box's OK.
    AnswerMessage(texts.convertFailed, "Return");

    // A model typed, Tab past the browse button to the output, Enter converts.
    const fs::path first = m_work.Path() / "first.zvs";
    const fs::path second = m_work.Path() / "second.zvs";
    // Focus moves through the accessibility interface, and the typing waits until it has landed.
    model.GrabFocus();
    ASSERT_TRUE(WaitFor([&] { return model.Focused(); }));
    Type(EXAMPLE_MODEL);
    // Tab is sent only once browse has been found, so the second Tab below must land in the output
    // entry.
    for (const Node& button : buttons) {
        if (button.Name() == Utf8(texts.browse)) {
            Key("Tab");
            EXPECT_TRUE(WaitFor([&] { return button.Focused(); })) << "Tab from the model's entry missed browse";
        }
    }
    Key("Tab");
    ASSERT_TRUE(WaitFor([&] { return output.Focused(); })) << "Tab from browse did not reach the output's entry";
    Type(Utf8Of(first));
    // Key presses reach the program by another road than the questions.
    EXPECT_TRUE(WaitFor([&] { return output.Text() == Utf8Of(first); })) << output.Text();
    // Typing into the output must have left the model's entry unchanged.
    EXPECT_EQ(model.Text(), EXAMPLE_MODEL);
    // Return in the output entry starts a conversion, just as pressing Convert does.
    Key("Return");
    AnswerMessage(texts.convertSucceeded, "Return");
    EXPECT_TRUE(fs::exists(first));

    // Again into another output: the dialog stayed open.
    output.GrabFocus();
    ASSERT_TRUE(WaitFor([&] { return output.Focused(); }));
    // Selects the first path, so the typed one replaces it instead of being appended.
    Key("ctrl+a");
    Type(Utf8Of(second));
    EXPECT_TRUE(WaitFor([&] { return output.Text() == Utf8Of(second); })) << output.Text();
    Key("Return");
    // Space answers OK this time, so both keys are exercised.
    AnswerMessage(texts.convertSucceeded, "space");

    // Escape closes the dialog, and closing ends the program with status 0.
    Key("Escape");
    EXPECT_EQ(WaitForEnd(), 0);
    const std::string written = ReadBytes(first);
    EXPECT_FALSE(written.empty());
    // Converting the same model twice must give identical bytes.
    EXPECT_EQ(ReadBytes(second), written);
}

TEST_F(GtkDialogWindow, CloseEndsTheProgramWith0)
{
    const Node dialog = Start();
    ASSERT_TRUE(dialog);
    // The program's icon, for the window manager (xprop is optional).
    if (!ToolOutput("which", {"xprop"}).empty()) {
        // rfind at position 0 tests that xprop's output begins with the property and its CARDINAL
        // type, that is, that the window carries an icon.
        EXPECT_EQ(ToolOutput("xprop", {"-id", m_window, "_NET_WM_ICON"}).rfind("_NET_WM_ICON(CARDINAL) = ", 0), 0u);
    }
    // From Convert, Tab reaches Close.
    Key("Tab");
    for (const Node& button : dialog.All(ATSPI_ROLE_PUSH_BUTTON)) {
        if (button.Name() == Utf8(Expected().close)) {
            ASSERT_TRUE(WaitFor([&] { return button.Focused(); })) << "Tab from Convert did not reach Close";
        }
    }
    // Space presses the focused Close button.
    Key("space");
    EXPECT_EQ(WaitForEnd(), 0);
}

} // namespace
