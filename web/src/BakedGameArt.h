// The browser build's art comes from the file the desktop build drew (BakedGameArt.cpp).
#pragma once

namespace KeloPuzzle {

/// Starts reading the art on a worker thread, so that it unpacks while the page's thread opens the
/// store and the window; the first of the art's users waits for the rest. Once; later calls do
/// nothing.
void PrefetchBakedArt();

} // namespace KeloPuzzle
