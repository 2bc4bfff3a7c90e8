#pragma once
// Date controls over native widgets: a month calendar and a date or time picker (up-down style), both with an
// optional earliest and latest date. Dates are the runtime's DateTime (days since 30.12.1899).

#include <pf/rtl/datetime.h>
#include <pf/ui/control.h>

#include <memory>
#include <string>

namespace pf::ui {

class MonthCalendar : public WinControl {
public:
  explicit MonthCalendar(rtl::Component* owner);
  ~MonthCalendar() override;
  std::string className() const override { return "TMonthCalendar"; }

  // The chosen day (time of day 0).
  rtl::DateTime date() const;
  void setDate(rtl::DateTime d);
  // Limits (a zero DateTime: none); a date outside them is moved inside.
  rtl::DateTime minDate() const { return minDate_; }
  void setMinDate(rtl::DateTime d);
  rtl::DateTime maxDate() const { return maxDate_; }
  void setMaxDate(rtl::DateTime d);

  // A day clicked or chosen with the keys (the click event follows the date).
  NotifyEvent onChange;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  rtl::DateTime minDate_{}, maxDate_{};
};

enum DateTimeKind { dtkDate, dtkTime };
// A drop-down button that opens a month calendar (the default), or up-down arrows. A time of day always has arrows.
enum DateMode { dmComboBox, dmUpDown };

class DateTimePicker : public WinControl {
public:
  explicit DateTimePicker(rtl::Component* owner);
  ~DateTimePicker() override;
  std::string className() const override { return "TDateTimePicker"; }

  DateTimeKind kind() const { return kind_; }
  void setKind(DateTimeKind k);
  // Display format in the toolkit's notation ("dd.MM.yyyy", "HH:mm").
  const std::string& format() const { return format_; }
  void setFormat(const std::string& f);
  // Date and time of day.
  rtl::DateTime dateTime() const;
  void setDateTime(rtl::DateTime dt);
  rtl::DateTime date() const;
  void setDate(rtl::DateTime d);
  rtl::DateTime time() const;
  void setTime(rtl::DateTime t);
  rtl::DateTime minDate() const { return minDate_; }
  void setMinDate(rtl::DateTime d);
  rtl::DateTime maxDate() const { return maxDate_; }
  void setMaxDate(rtl::DateTime d);
  DateMode dateMode() const { return dateMode_; }
  void setDateMode(DateMode m);

  // The drop-down button (client coordinates; empty in the up-down mode).
  Rect buttonRect() const;
  // The calendar is open; the button shows pressed while it is or while the mouse holds it down.
  bool droppedDown() const;
  void setDroppedDown(bool v);
  bool buttonPressed() const;
  // The calendar window's border colour and corner radius (pixels), at once when it is open and from the next time it
  // opens; clNone keeps the toolkit's own frame. Opening and closing the calendar reach the window procedure as
  // CN_NOTIFY with DTN_DROPDOWN and DTN_CLOSEUP.
  void setDropDownFrame(Color border, int radius);
  Color dropDownFrameColor() const;
  int dropDownFrameRadius() const;

  // The user changed the value.
  NotifyEvent onChange;

  // Leaving the picker checks the date fields typed into it first (see the date-time editor).
  void doExit() override;

private:
  bool dropDownShown() const;
  void applyDateMode();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  DateMode dateMode_ = dmComboBox;
  DateTimeKind kind_ = dtkDate;
  std::string format_;
  rtl::DateTime minDate_{}, maxDate_{};
};

}  // namespace pf::ui
