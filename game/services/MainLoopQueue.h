// Work handed from worker threads (network replies, SDK notifications) to the main loop: posted
// from any thread, run in posting order by the services' per-frame update.
#pragma once

#include <functional>

namespace KeloPuzzle::MainLoopQueue {

/// Queues `work` for the next drain. Any thread.
void Post(std::function<void()> work);
/// Runs everything queued so far (work posted while draining waits for the next drain). Main loop only.
void Drain();
/// Something is queued for the next drain. Any thread.
bool HasWork();

} // namespace KeloPuzzle::MainLoopQueue
