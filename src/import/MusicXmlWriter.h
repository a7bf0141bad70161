#pragma once
// A notated song written as a MusicXML score that notation programs open:
// partwise, one part (the sung voice), 480 divisions a quarter, the key and
// metre with their changes, the tempo, the notes with their written values,
// ties and triplets, every verse's syllables as numbered lyrics with their
// syllabic, melisma lines and elisions, chord symbols as <harmony>, repeat
// signs, endings and jumps, the title and composer at the head of the
// page, and the verses printed after the tune as text under the staff
// where the tune begins. Every text is escaped by the XML writer.
#include "import/Notation.h"

#include <QByteArray>

namespace tirilo {

QByteArray WriteMusicXml(const TNotatedSong& song);

} // namespace tirilo
