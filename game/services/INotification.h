// The platform's local notifications, as the reminder scheduler uses them.
#pragma once

#include <cstdint>
#include <string>

namespace ToolsExtend {

class INotification {
public:
    virtual ~INotification() = default;
    virtual void Init() = 0;
    /// `delay` in milliseconds from now.
    virtual void SendNotification(int id, const std::string& title, const std::string& content,
                                  const std::string& small_icon, const std::string& big_icon, int64_t delay,
                                  bool hasSound, bool hasVibrate) = 0;
    virtual void CancelNotification(int id) = 0;
    virtual void CancelAllNotification() = 0;
    /// The app went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool paused) = 0;
};

} // namespace ToolsExtend
