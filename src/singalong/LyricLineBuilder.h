#pragma once
// Turns a song's lyric events into the display lines shown two at a time
// while the song plays. Fed every event of the silent pass.
#include <string>
#include <vector>

namespace tirilo {

struct TMidiEvent;

// Lines are Windows-1252 text; lengths count bytes.
using TStringList = std::vector<std::string>;

class TLyricLineBuilder {
public:
    static constexpr size_t LineLimit = 52; // characters, trailing space included

    // The lines and the line being built belong to the sing-along state
    // the window owns; the lyrics display reads and shortens them.
    TLyricLineBuilder(TStringList& lyricLines, std::string& lineBuffer);

    // Empties the lines and both buffers: a new silent pass begins.
    void Reset();
    // Takes one dispatched event; only text events change anything.
    void TakeEvent(const TMidiEvent& event);
    // The pass has ended: two empty lines close the list.
    void FinishPass();

    // An empty line after each verse; not in a song whose verses run on
    // without a pause.
    bool VerseBreaks = true;
    std::string WordBuffer; // the word gathered from syllables so far

private:
    void TakeSyllable(const std::string& text);
    void EndVerse();

    TStringList& lyricLines_;
    std::string& lineBuffer_;
};

// Replaces the list by its own text with one more line break added and split
// again at every CR, LF or CR LF: one empty line more, and any line holding a
// line break falls apart into two.
void AppendEmptyLineBySplitting(TStringList& lines);

} // namespace tirilo
