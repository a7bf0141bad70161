/*
 * Joins syllables into words and words into display lines. A syllable extends WordBuffer until a
 * trailing space completes the word, which then joins the line or starts the next one; a verse
 * marker closes the line at once. The buffers live on between events, so Reset has to come before
 * a pass and FinishPass after it.
 */
#include "LyricLineBuilder.h"

#include "midi/MidiFile.h"
#include "midiout/MidiFacts.h"

namespace tirilo {

TLyricLineBuilder::TLyricLineBuilder(TStringList& lyricLines, std::string& lineBuffer)
    : lyricLines_(lyricLines), lineBuffer_(lineBuffer)
{
}

void TLyricLineBuilder::Reset()
{
    lyricLines_.clear();
    lineBuffer_.clear();
    WordBuffer.clear();
}

void TLyricLineBuilder::TakeEvent(const TMidiEvent& event)
{
    if (event.Status != Midi::Meta || !Midi::IsTextMeta(event.Data1))
        return;
    if (event.Text == Midi::VerseMarker)
        EndVerse();
    else
        TakeSyllable(event.Text);
}

void TLyricLineBuilder::FinishPass()
{
    lyricLines_.emplace_back();
    lyricLines_.emplace_back();
    WordBuffer.clear();
}

void TLyricLineBuilder::TakeSyllable(const std::string& text)
{
    WordBuffer += text;
    if (WordBuffer.empty() || WordBuffer.back() != ' ')
        return; // the word goes on with the next syllable
    // The word's trailing space counts: 46 bytes and a word of 6 make 52 and still fit, 47 and 6
    // open a new line.
    if (lineBuffer_.size() + WordBuffer.size() > LineLimit) {
        lyricLines_.push_back(lineBuffer_);
        lineBuffer_ = WordBuffer;
    } else {
        lineBuffer_ += WordBuffer;
    }
    WordBuffer.clear();
}

void TLyricLineBuilder::EndVerse()
{
    // A verse may end on a word without a trailing space, which TakeSyllable is still holding
    // back.
    if (!WordBuffer.empty()) {
        lineBuffer_ += WordBuffer;
        WordBuffer.clear();
    }
    lyricLines_.push_back(lineBuffer_);
    if (VerseBreaks)
        AppendEmptyLineBySplitting(lyricLines_);
    lineBuffer_.clear();
}

void AppendEmptyLineBySplitting(TStringList& lines)
{
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    text += "\r\n";
    TStringList result;
    size_t pos = 0;
    // "a" and "b" have become "a\r\nb\r\n\r\n" and split into "a", "b" and one empty line;
    // stopping at the end of the text adds no further one.
    while (pos < text.size()) {
        const size_t brk = text.find_first_of("\r\n", pos);
        if (brk == std::string::npos) {
            result.push_back(text.substr(pos));
            break;
        }
        result.push_back(text.substr(pos, brk - pos));
        pos = brk + 1;
        if (text[brk] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    lines = std::move(result);
}

} // namespace tirilo
