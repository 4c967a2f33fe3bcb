#pragma once
// The network layer's check of its session, made once a frame and during
// long loops.

// Notices a lost connection or cable and ends a lost session; keeps an open
// one serviced. The texture uploader calls it during long loads.
void netCheckConnection(void);
