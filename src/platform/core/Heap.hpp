#pragma once
// How the process's heap is kept. A frame frees rasters and makes new ones; left to its defaults,
// glibc hands the top of the heap back and maps every large block afresh, so each frame faults
// those pages in again. While frames are drawn the heap is kept; when drawing stops, its free
// pages go back.

namespace platform {

// Large blocks come from the heap and freed memory stays with it. Called as a runtime starts.
void keepHeapBetweenFrames();

// Gives the heap's free pages back to the system: for the moment the app goes still.
void releaseFreeHeap();

}  // namespace platform
