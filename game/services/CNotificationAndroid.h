// Reminders on Android: the local-notification plug-in reached through JNI. Built for Android only.
#pragma once

#if defined(__ANDROID__)

#include <string>

#include "game/services/INotification.h"

namespace ToolsExtend {

class CNotificationAndroid : public INotification {
public:
    CNotificationAndroid();
    void Init() override;
    void SendNotification(int id, const std::string& title, const std::string& content, const std::string& small_icon,
                          const std::string& big_icon, int64_t delay, bool hasSound, bool hasVibrate) override;
    void CancelNotification(int id) override;
    void CancelAllNotification() override;
    void OnApplicationPause(bool paused) override;

private:
    std::string pluginpackage;
    std::string vistaPackage;
};

} // namespace ToolsExtend

#endif
