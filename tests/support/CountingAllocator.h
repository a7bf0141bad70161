#pragma once
// Counts heap allocations at malloc (operator new and Qt's containers both
// end there) while counting is on. Linking a program that calls these puts
// the counting malloc in front of glibc's for the whole program.
namespace tirilo {

// Starts counting from 0.
void StartCountingAllocations();
// Stops counting and returns the allocations made since the start.
long StopCountingAllocations();
// Bytes taken less bytes given back while counting was on (usable sizes of
// the blocks, so a little more than asked for): what the counted code holds
// on to, short by any block it freed that was taken before the start.
long long CountedBytesHeld();

} // namespace tirilo
