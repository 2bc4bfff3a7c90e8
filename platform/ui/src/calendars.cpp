// Month calendar and date/time picker over the toolkit's calendar and date-time editor.

#include "kernel_p.h"

#include <pf/ui/calendars.h>

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QPointer>

#include <cmath>

namespace pf::ui {

namespace {
const QDate kEpoch(1899, 12, 30);

QDate toQDate(rtl::DateTime d) { return kEpoch.addDays(static_cast<qint64>(std::floor(d.value))); }
rtl::DateTime fromQDate(const QDate& d) { return rtl::DateTime(double(kEpoch.daysTo(d))); }
QTime toQTime(rtl::DateTime d) {
  const double frac = d.value - std::floor(d.value);
  return QTime(0, 0).addMSecs(static_cast<int>(std::llround(frac * rtl::msPerDay)));
}
double fromQTime(const QTime& t) { return QTime(0, 0).msecsTo(t) / rtl::msPerDay; }
bool isSet(rtl::DateTime d) { return d.value != 0; }
}  // namespace

// ---- MonthCalendar -------------------------------------------------------------------------------

struct MonthCalendar::Impl {
  QPointer<QCalendarWidget> cal;
  bool updating = false;
};

MonthCalendar::MonthCalendar(rtl::Component* owner) : WinControl(owner), impl_(std::make_unique<Impl>()) {
  tabStop_ = true;
  auto* cal = new QCalendarWidget;
  cal->setGridVisible(false);
  cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  impl_->cal = cal;
  detail::setNativeWidget(this, cal);
  QObject::connect(cal, &QCalendarWidget::selectionChanged, cal, [this] {
    if (impl_->updating) return;
    Bridge::guarded([&] { onChange(this); });
  });
  QObject::connect(cal, &QCalendarWidget::clicked, cal, [this](const QDate&) {
    if (impl_->updating) return;
    Bridge::guarded([&] { click(); });
  });
  QObject::connect(cal, &QCalendarWidget::activated, cal, [this](const QDate&) {
    Bridge::guarded([&] { dblClick(); });
  });
  setBounds(0, 0, 225, 190);
}

MonthCalendar::~MonthCalendar() {
  if (impl_->cal) QObject::disconnect(impl_->cal, nullptr, nullptr, nullptr);
}

rtl::DateTime MonthCalendar::date() const {
  return impl_->cal ? fromQDate(impl_->cal->selectedDate()) : rtl::DateTime();
}

void MonthCalendar::setDate(rtl::DateTime d) {
  if (!impl_->cal) return;
  impl_->updating = true;
  impl_->cal->setSelectedDate(toQDate(d));
  impl_->updating = false;
}

void MonthCalendar::setMinDate(rtl::DateTime d) {
  minDate_ = d;
  if (impl_->cal) impl_->cal->setMinimumDate(isSet(d) ? toQDate(d) : QDate(100, 1, 1));
}

void MonthCalendar::setMaxDate(rtl::DateTime d) {
  maxDate_ = d;
  if (impl_->cal) impl_->cal->setMaximumDate(isSet(d) ? toQDate(d) : QDate(9999, 12, 31));
}

// ---- DateTimePicker ------------------------------------------------------------------------------

struct DateTimePicker::Impl {
  QPointer<QDateTimeEdit> edit;
  bool updating = false;
};

DateTimePicker::DateTimePicker(rtl::Component* owner) : WinControl(owner), impl_(std::make_unique<Impl>()) {
  tabStop_ = true;
  color_ = rtl::clWindow;
  auto* e = new QDateTimeEdit;
  e->setCalendarPopup(false);  // up-down style
  e->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  e->setDate(QDate::currentDate());
  impl_->edit = e;
  detail::setNativeWidget(this, e);
  setFormat("dd.MM.yyyy");
  QObject::connect(e, &QDateTimeEdit::dateTimeChanged, e, [this](const QDateTime&) {
    if (impl_->updating) return;
    Bridge::guarded([&] { onChange(this); });
  });
  setBounds(0, 0, 186, 21);
}

DateTimePicker::~DateTimePicker() {
  if (impl_->edit) QObject::disconnect(impl_->edit, nullptr, nullptr, nullptr);
}

void DateTimePicker::setKind(DateTimeKind k) {
  kind_ = k;
  if (format_.empty() || format_ == "dd.MM.yyyy" || format_ == "HH:mm") setFormat(k == dtkTime ? "HH:mm" : "dd.MM.yyyy");
}

void DateTimePicker::setFormat(const std::string& f) {
  format_ = f;
  if (impl_->edit) impl_->edit->setDisplayFormat(QString::fromStdString(f));
}

rtl::DateTime DateTimePicker::dateTime() const {
  if (!impl_->edit) return {};
  const QDateTime v = impl_->edit->dateTime();
  return rtl::DateTime(fromQDate(v.date()).value + fromQTime(v.time()));
}

void DateTimePicker::setDateTime(rtl::DateTime dt) {
  if (!impl_->edit) return;
  impl_->updating = true;
  impl_->edit->setDateTime(QDateTime(toQDate(dt), toQTime(dt)));
  impl_->updating = false;
}

rtl::DateTime DateTimePicker::date() const { return rtl::DateTime(std::floor(dateTime().value)); }
void DateTimePicker::setDate(rtl::DateTime d) { setDateTime(rtl::DateTime(std::floor(d.value) + (time().value))); }
rtl::DateTime DateTimePicker::time() const {
  const double v = dateTime().value;
  return rtl::DateTime(v - std::floor(v));
}
void DateTimePicker::setTime(rtl::DateTime t) {
  setDateTime(rtl::DateTime(date().value + (t.value - std::floor(t.value))));
}

void DateTimePicker::setMinDate(rtl::DateTime d) {
  minDate_ = d;
  if (impl_->edit) impl_->edit->setMinimumDate(isSet(d) ? toQDate(d) : QDate(100, 1, 1));
}

void DateTimePicker::setMaxDate(rtl::DateTime d) {
  maxDate_ = d;
  if (impl_->edit) impl_->edit->setMaximumDate(isSet(d) ? toQDate(d) : QDate(9999, 12, 31));
}

}  // namespace pf::ui
