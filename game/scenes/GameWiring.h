// What the hub and the data holder are given by the scene that builds them: the service layer, the
// main camera and the encrypted store, which live in folders the core does not reach.
#pragma once

namespace KeloPuzzle {

class EventController;
class DataController;

/// The hub starts the service layer and hands the main camera to the camera helper when it wakes.
void WireHub(EventController& hub);
/// The data holder reads the best score from the service layer's encrypted store.
void WireDataController(DataController& data);

} // namespace KeloPuzzle
