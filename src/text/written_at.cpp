// When a file was written, in words a teacher reads.

#include "written_at.h"

#include "platform.h"

std::string written_at(std::int64_t seconds) {
  static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed",
                                              "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr",
                                            "May", "Jun", "Jul", "Aug",
                                            "Sep", "Oct", "Nov", "Dec"};
  platform::Local_time time;
  // The fields are looked at only after the conversion succeeded. The range checks guard the table
  // lookups below: weekday counts from 0 for Sunday, month from 1 for January.
  if (!platform::local_time(seconds, &time) || time.weekday < 0 ||
      time.weekday > 6 || time.month < 1 || time.month > 12) {
    return "at an unknown time";
  }
  // Pads to two digits, so 7 gives "07"; the day of the month is written without padding.
  auto two_digits = [](int n) {
    return std::string(1, static_cast<char>('0' + n / 10 % 10)) +
           static_cast<char>('0' + n % 10);
  };
  return std::string(kWeekdays[time.weekday]) + " " + std::to_string(time.day) +
         " " + kMonths[time.month - 1] + " " + std::to_string(time.year) + " " +
         two_digits(time.hour) + ":" + two_digits(time.minute);
}
