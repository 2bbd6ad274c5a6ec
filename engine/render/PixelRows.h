#pragma once
// Passes over the rows of a picture in memory (image effects, lighting),
// shared out over a few engine worker threads and the calling one. The call
// returns once every row is done, so a pass is over within the frame that
// asked for it; the workers wait, idle, between passes. Each row is worked
// by one thread, and a pass must give the same pixels however its rows are
// shared out (rows write only their own pixels).
#include <algorithm>
#include <cstddef>
#include <functional>

namespace eng {

// Runs `band(first, end)` over bands of the rows [0, rows) that together
// cover each row once. Small passes (under `minRows` rows a band) stay on
// the calling thread.
void forEachRowBand(int rows, const std::function<void(int first, int end)>& band, int minRows = 8);

// Passes are on their way (a frame's image effects): the workers, which
// sleep between frames, are woken now, so that they are about when the
// first pass comes.
void wakePixelThreads();

// The least rows a band of a pass over rows `width` pixels long: bands of
// a few tens of thousands of pixels, since a smaller one (a few tiles drawn
// again, a quarter-size picture) costs more to hand out than it saves.
inline int bandRowsFor(int width) { return std::max(8, (1 << 15) / std::max(width, 1)); }
// The least rows a band for a pass of `rows` rows holding `work` pixels (or
// words) in all: bands of a few tens of thousands of them, however long the
// rows (a pass over many tiles' short rows).
inline int bandRowsOf(size_t rows, size_t work) {
    return int(std::max<size_t>(1, rows * (size_t(1) << 15) / std::max<size_t>(work, 1)));
}

// Threads that work a pass, the calling one included (1: no workers). Tests
// set it to compare the pictures of one thread and of several; by default
// it is the machine's cores, at most 8: the passes over a whole picture
// (the image effects above all) keep getting faster up to there.
void setPixelThreads(int threads);
int pixelThreads();

}  // namespace eng
