// One configured reminder: when it fires (once or repeatedly, after a delay, on a later day or on a
// weekday, at the player's usual hour) and how it shows.
#pragma once

#include <string>
#include <vector>

namespace ToolsExtend {

enum class NotificationType { Once = 0, Repeat = 1 };
enum class NotificationTimeType { DelayTime = 0, DelayDate = 1, DelayDateInWeek = 2, SpecificDate = 3 };

struct NotificationItem {
    int id = 0;                       ///< notification id (base id of a repeated item)
    std::string title;                ///< not used: titles come from the remote settings
    std::vector<std::string> content; ///< not used: texts come from the remote settings
    std::string small_icon;
    std::string big_icon;
    bool hasSound = true;
    bool hasVibrate = false; ///< honoured by repeated items only
    NotificationType notificationType = NotificationType::Once;
    NotificationTimeType notificationTimeType = NotificationTimeType::DelayTime;
    int delayTime = 0;  ///< seconds (DelayTime)
    int delayDate = 0;  ///< days (DelayDate)
    int dateInWeek = 0; ///< Sunday = 0 .. Saturday = 6 (DelayDateInWeek)
    int exactHour = 0;  ///< not used: the hour is the learned usual hour
    int exactMinute = 0;
    int exactSecond = 0;
    std::string exactDate; ///< day/month/year (SpecificDate)
    int repeatTimes = 1;   ///< notifications of a repeated item
};

} // namespace ToolsExtend
