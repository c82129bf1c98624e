// The one line on a terminal that tells how a run goes, rewritten in place:
//   [3/20] chair.skp  faces 1200/4800  0:42
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class ProgressLine {
public:
    explicit ProgressLine(std::FILE* stream) : m_stream(stream) {}

    // Draws the line: at once when the models done or the model at work
    // changed (or `now` is set), else at most ten times a second.
    void Show(std::size_t done, std::size_t total, const std::string& model, std::uint64_t facesDone,
              std::uint64_t facesTotal, std::chrono::steady_clock::duration elapsed, bool now = false);

    // Clears the line so that other text can be written in its place.
    void Clear();

private:
    std::FILE* m_stream;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_last{};
    std::size_t m_done = 0;
    std::string m_model;
};

// The line's text without the terminal controls.
std::string ProgressText(std::size_t done, std::size_t total, const std::string& model, std::uint64_t facesDone,
                         std::uint64_t facesTotal, std::chrono::steady_clock::duration elapsed);

// Text for a terminal: control characters (C0, DEL and C1, which a name can
// carry to move the cursor or change the colours) shown as \xNN escapes.
std::string Printable(std::string_view text);
