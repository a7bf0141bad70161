#pragma once
// Counts heap allocations at malloc (operator new and Qt's containers both
// end there) while counting is on. Linking a program that calls these puts
// the counting malloc in front of glibc's for the whole program.
namespace tirilo {

// Starts counting from 0.
void StartCountingAllocations();
// Stops counting and returns the allocations made since the start.
long StopCountingAllocations();

} // namespace tirilo
