// The process's memory as the system sees it: large blocks that go back when freed, and free
// pages handed back after a burst of short-lived buffers.
#pragma once

namespace engine::Memory {

/// Blocks of 128 KiB and more (pictures being drawn, inflated textures) get pages of their own,
/// which go back to the system as soon as they are freed. glibc otherwise raises that size to
/// the largest block freed so far, and later blocks stay in the arena of the thread that freed
/// them: the art's workers would keep the canvases of their largest pictures for good.
/// Call once at start-up, before threads start. Elsewhere than glibc, nothing.
void MapLargeBlocks();

/// Hands the pages that the allocator holds free (in every thread's arena) back to the system.
void ReturnFreePages();

} // namespace engine::Memory
