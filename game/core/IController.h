// Implemented by every controller: registers itself in the Controllers registry when the hub wakes.
#pragma once

namespace KeloPuzzle {

class IController {
public:
    virtual ~IController() = default;
    virtual void LocateController() = 0;
};

} // namespace KeloPuzzle
