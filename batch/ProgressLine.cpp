/*
 * Builds the progress text and draws it over the previous line with a carriage return and an
 * erase-to-end-of-line control, with redraws limited in rate. Show remembers the last count and
 * model, so that only a change in them forces a redraw. Clear takes a shown line away before other
 * output. Printable escapes control bytes in names before they reach the terminal.
 */
#include "batch/ProgressLine.h"

std::string ProgressText(std::size_t done, std::size_t total, const std::string& model, std::uint64_t facesDone,
                         std::uint64_t facesTotal, std::chrono::steady_clock::duration elapsed)
{
    // Minutes are not folded into hours, so 3725 seconds shows as 62:05.
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    std::string text = "[" + std::to_string(done) + "/" + std::to_string(total) + "]";
    // With no model at work, only the count and the clock are shown.
    if (!model.empty()) {
        text += " " + model + "  faces " + std::to_string(facesDone) + "/" + std::to_string(facesTotal);
    }
    char clock[32];
    std::snprintf(clock, sizeof(clock), "  %lld:%02lld", seconds / 60, seconds % 60);
    return text + clock;
}

void ProgressLine::Show(std::size_t done, std::size_t total, const std::string& model, std::uint64_t facesDone,
                        std::uint64_t facesTotal, std::chrono::steady_clock::duration elapsed, bool now)
{
    const auto time = std::chrono::steady_clock::now();
    // A new model or count is shown at once; faces and time a few times a second.
    const bool changed = done != m_done || model != m_model;
    // The first Show always draws, since m_shown starts false.
    if (!now && !changed && m_shown && time - m_last < std::chrono::milliseconds(100)) {
        return;
    }
    m_last = time;
    m_done = done;
    m_model = model;
    m_shown = true;
    // Carriage return, the text, then erase what a longer line left.
    std::fprintf(m_stream, "\r%s\x1b[K", ProgressText(done, total, model, facesDone, facesTotal, elapsed).c_str());
    std::fflush(m_stream);
}

void ProgressLine::Clear()
{
    if (m_shown) {
        std::fputs("\r\x1b[K", m_stream);
        std::fflush(m_stream);
        m_shown = false;
    }
}

std::string Printable(std::string_view text)
{
    std::string shown;
    const auto escape = [&shown](unsigned char c) {
        char code[8];
        std::snprintf(code, sizeof(code), "\\x%02x", c);
        shown += code;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C1 controls are U+0080 to U+009F, whose UTF-8 form is 0xC2 followed by 0x80 to 0x9F.
        // Both bytes are escaped, so C2 9B becomes \xc2\x9b.
        const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F) {
            escape(c);
        } else if (c1) {
            escape(c);
            escape(static_cast<unsigned char>(text[++i]));
        } else {
            // Other bytes of 0x80 and above pass through, so UTF-8 names stay readable.
            shown += static_cast<char>(c);
        }
    }
    return shown;
}
