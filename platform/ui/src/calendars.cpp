// Month calendar and date/time picker over the toolkit's calendar and date-time editor.

#include "kernel_p.h"

#include <pf/ui/calendars.h>
#include <pf/ui/dialogs.h>
#include <pf/rtl/format.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QValidator>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextCharFormat>

#include <algorithm>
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

namespace {
// Watches the calendar's window (shown and hidden) and the presses on the picker.
class PickerWatch : public QObject {
public:
  std::function<void(bool)> shown;
  std::function<void(bool)> held;
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Show:
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() && shown) shown(true);
        break;
      case QEvent::Hide:
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() && shown) shown(false);
        break;
      case QEvent::MouseButtonPress:
        if (!(o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) && held) held(true);
        break;
      case QEvent::MouseButtonRelease:
        if (!(o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) && held) held(false);
        break;
      default: break;
    }
    return false;
  }
};
}  // namespace

namespace {
// The date-time editor as the system picker behaves: one field is always selected, digits typed replace it (the
// field's own width of them, then they start it afresh), Left and Right, or a separator, move to the neighbouring
// field, Home and End to the first and the last. A value that does not read as a date yet (a year typed half,
// a month 0) waits for the field's next digit or its leaving.
//
// The date fields stay as typed: a day the month shown lacks (31 typed over February) or a date before the minimum
// is held, shown as typed, until the other fields make it a date; nothing is moved to a neighbouring day on the way.
// The whole date is checked when the picker is left, on Enter and when its calendar opens: a date that does not
// exist or lies out of range is refused with a message and the picker shows its date again.
class PickerEdit : public QDateTimeEdit {
public:
  PickerEdit() { lineEdit()->installEventFilter(this); }

  // The fields typed, checked as a whole: true when they are the picker's date (or nothing is held), false when
  // they were refused.
  bool checkTyped() {
    commitTyped();
    const bool typing = typing_;
    typing_ = false;
    if (!held_) return true;
    const QString shown = lineEdit()->displayText();
    const bool exists = QDate::isValid(typedDate_.y, typedDate_.m, typedDate_.d);
    dropTyped();
    // The date the picker held before this typing, not one its first digits made on the way.
    if (typing && before_ != dateTime()) {
      const int index = currentSectionIndex();
      setDateTime(before_);
      setCurrentSectionIndex(index);
      selectField();
    }
    const std::string text = shown.toStdString();
    const std::string message = exists ? "'" + text + "' is out of range (" + rtl::dateToStr(fromQDate(minimumDate())) +
                                             " - " + rtl::dateToStr(fromQDate(maximumDate())) + ")"
                                       : "'" + text + "' is not a valid date";
    // Shown once the key or the focus change that checked it is done.
    QMetaObject::invokeMethod(
        this, [message] { Bridge::guarded([&] { showMessage(message); }); }, Qt::QueuedConnection);
    return false;
  }
  // Forgets what was typed and shows the picker's value (a value set from outside replaces the typing).
  void dropTyped() {
    typed_.clear();
    typedIndex_ = -1;
    typing_ = false;
    if (!held_) return;
    held_ = false;
    const int index = currentSectionIndex();
    setDateTime(dateTime());
    setCurrentSectionIndex(index);
    selectField();
  }

protected:
  // A click lands on the inner line editor: it leaves the field typed into, and selects the field it chose.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == lineEdit()) {
      if (e->type() == QEvent::MouseButtonPress) commitTyped();
      if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick)
        QMetaObject::invokeMethod(this, [this] { selectField(); }, Qt::QueuedConnection);
    }
    return QDateTimeEdit::eventFilter(o, e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    const QString text = e->text();
    int to = -1;
    switch (e->key()) {
      case Qt::Key_Left: to = currentSectionIndex() - 1; break;
      case Qt::Key_Right: to = currentSectionIndex() + 1; break;
      case Qt::Key_Home: to = 0; break;
      case Qt::Key_End: to = sectionCount() - 1; break;
      case Qt::Key_Return: case Qt::Key_Enter:
        checkTyped();
        QDateTimeEdit::keyPressEvent(e);
        return;
      case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        // A step starts from a date: a held one is checked first, and a refused one takes no step.
        if (!checkTyped()) {
          e->accept();
          return;
        }
        QDateTimeEdit::keyPressEvent(e);
        selectField();
        return;
      case Qt::Key_Backspace: case Qt::Key_Delete:
        e->accept();
        return;
      default: break;
    }
    if (to < 0 && !mods && text.size() == 1) {
      const QChar ch = text[0];
      if (ch.isDigit()) {
        typeDigit(ch.digitValue());
        e->accept();
        return;
      }
      if (ch == '.' || ch == '/' || ch == ':' || ch == '-' || ch == ' ') to = currentSectionIndex() + 1;
      else if (ch.isPrint()) {
        e->accept();
        return;
      }
    }
    if (to < 0) {
      QDateTimeEdit::keyPressEvent(e);
      return;
    }
    commitTyped();
    moveToField(std::clamp(to, 0, sectionCount() - 1));
    e->accept();
  }
  void focusInEvent(QFocusEvent* e) override {
    QDateTimeEdit::focusInEvent(e);
    selectField();
  }
  void focusOutEvent(QFocusEvent* e) override {
    checkTyped();
    QDateTimeEdit::focusOutEvent(e);
  }

private:
  struct Fields {
    int d = 0, m = 0, y = 0;
  };
  QString typed_;
  int typedIndex_ = -1;
  bool held_ = false;  // the date fields typed are not the value: shown as typed, checked on leaving
  Fields typedDate_;
  bool typing_ = false;  // fields were typed since the picker's date was last checked
  QDateTime before_;     // the value when that typing began

  void selectField() {
    if (sectionCount() > 0) setSelectedSection(currentSection());
  }
  // Held fields are no date: leaving one, the editor would read them as a date of its own (a day the month lacks
  // moved to the month's last) and make it the value. The value, and the fields as typed, stay.
  void moveToField(int index) {
    if (!held_) {
      setCurrentSectionIndex(index);
      selectField();
      return;
    }
    const QDateTime value = dateTime();
    const QSignalBlocker quiet(this);
    setCurrentSectionIndex(index);
    if (dateTime() != value) setDateTime(value);
    showTyped();
    setCurrentSectionIndex(index);
    selectField();
  }
  int fieldWidth(Section s) const {
    if (s == YearSection) return displayFormat().contains(QLatin1String("yyyy")) ? 4 : 2;
    if (s == MSecSection) return 3;
    return 2;
  }
  void typeDigit(int digit) {
    const int index = currentSectionIndex();
    const Section s = currentSection();
    if (s == AmPmSection || s == NoSection) return;
    if (typedIndex_ != index || typed_.size() >= fieldWidth(s)) typed_.clear();
    typedIndex_ = index;
    typed_ += QChar('0' + digit);
    if (s != YearSection || typed_.size() >= fieldWidth(s)) apply(s, typed_.toInt());
    selectField();
  }
  // The field left with a year typed half: two digits are this century's, more are the year itself.
  void commitTyped() {
    if (typedIndex_ >= 0 && typedIndex_ < sectionCount() && sectionAt(typedIndex_) == YearSection &&
        typed_.size() < fieldWidth(YearSection)) {
      const int n = typed_.toInt();
      apply(YearSection, typed_.size() <= 2 && fieldWidth(YearSection) == 4 ? 2000 + n : n);
    }
    typed_.clear();
    typedIndex_ = -1;
  }
  void apply(Section s, int value) {
    const QDateTime now = dateTime();
    if (!typing_) {
      typing_ = true;
      before_ = now;
    }
    Fields f = held_ ? typedDate_ : Fields{now.date().day(), now.date().month(), now.date().year()};
    QTime t = now.time();
    switch (s) {
      case DaySection: f.d = value; break;
      case MonthSection: f.m = value; break;
      case YearSection: f.y = value; break;
      case HourSection: t = QTime(value, t.minute(), t.second(), t.msec()); break;
      case MinuteSection: t = QTime(t.hour(), value, t.second(), t.msec()); break;
      case SecondSection: t = QTime(t.hour(), t.minute(), value, t.msec()); break;
      case MSecSection: t = QTime(t.hour(), t.minute(), t.second(), value); break;
      default: return;
    }
    if (!t.isValid()) return;
    const int index = currentSectionIndex();
    const QDate date(f.y, f.m, f.d);
    if (date.isValid() && date >= minimumDate() && date <= maximumDate()) {
      held_ = false;
      setDateTime(QDateTime(date, t));
    } else {
      // Not a date (yet): the fields are held as typed, the value stays until the picker is left.
      if (t != now.time()) setDateTime(QDateTime(now.date(), t));
      held_ = true;
      typedDate_ = f;
      showTyped();
    }
    setCurrentSectionIndex(index);
  }
  // The held fields in the display format, each as wide as the format writes it.
  void showTyped() {
    const QString format = displayFormat();
    const QTime t = time();
    QString out;
    for (int i = 0; i < format.size();) {
      const QChar c = format[i];
      int run = 1;
      while (i + run < format.size() && format[i + run] == c) ++run;
      auto number = [&](int v, int width) { out += QString::number(v).rightJustified(width, '0'); };
      switch (c.unicode()) {
        case 'd': number(typedDate_.d, run >= 2 ? 2 : 1); break;
        case 'M': number(typedDate_.m, run >= 2 ? 2 : 1); break;
        case 'y': number(run >= 4 ? typedDate_.y : typedDate_.y % 100, run >= 4 ? 4 : 2); break;
        case 'H': case 'h': number(t.hour(), run >= 2 ? 2 : 1); break;
        case 'm': number(t.minute(), run >= 2 ? 2 : 1); break;
        case 's': number(t.second(), run >= 2 ? 2 : 1); break;
        case 'z': number(t.msec(), 3); break;
        default: out += QString(run, c); break;
      }
      i += run;
    }
    // Past the editor's own validator too, which would move the day into the month shown.
    QLineEdit* line = lineEdit();
    const QSignalBlocker quiet(line);
    const QValidator* validator = line->validator();
    line->setValidator(nullptr);
    line->setText(out);
    line->setValidator(validator);
  }
};
}  // namespace

struct DateTimePicker::Impl {
  QPointer<QDateTimeEdit> edit;
  QPointer<QWidget> popup;  // the calendar's window, once made
  PickerWatch watch;
  bool updating = false;
  bool dropped = false;
  bool held = false;
  QDateTime notified;  // the value onChange last told of (or that was set from code)
  QColor frameColor;
  int frameRadius = 0;

  // The toolkit's weekend red reads at 4:1 on a white calendar: a deeper red on a light face, a lighter one on a dark.
  void readableWeekends() {
    QCalendarWidget* cal = edit ? edit->calendarWidget() : nullptr;
    if (!cal) return;
    const bool darkFace = cal->palette().color(QPalette::Base).lightness() < 128;
    for (Qt::DayOfWeek d : {Qt::Saturday, Qt::Sunday}) {
      QTextCharFormat f = cal->weekdayTextFormat(d);
      f.setForeground(darkFace ? QColor(0xFF, 0x8A, 0x8A) : QColor(0xB0, 0x00, 0x00));
      cal->setWeekdayTextFormat(d, f);
    }
  }

  // The calendar window in the border colour: a one-pixel band round the calendar, corners cut round.
  void styleFrame() {
    QWidget* p = popup.data();
    if (!p) return;
    if (!frameColor.isValid()) {
      p->setContentsMargins(0, 0, 0, 0);
      p->setAutoFillBackground(false);
      p->clearMask();
      return;
    }
    p->setContentsMargins(1, 1, 1, 1);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, frameColor);
    p->setPalette(pal);
    p->setAutoFillBackground(true);
    setRoundedShape(p, frameRadius);
  }
};

DateTimePicker::DateTimePicker(rtl::Component* owner) : WinControl(owner), impl_(std::make_unique<Impl>()) {
  tabStop_ = true;
  color_ = rtl::clWindow;
  auto* e = new PickerEdit;
  e->setDate(QDate::currentDate());
  impl_->edit = e;
  detail::setNativeWidget(this, e);
  setFormat("dd.MM.yyyy");
  impl_->notified = e->dateTime();
  QObject::connect(e, &QDateTimeEdit::dateTimeChanged, e, [this](const QDateTime& now) {
    if (impl_->updating) return;
    // The editor reads its text again on Enter: the value it already had is no change.
    if (now == impl_->notified) return;
    impl_->notified = now;
    Bridge::guarded([&] { onChange(this); });
  });
  impl_->watch.shown = [this](bool open) {
    if (open == impl_->dropped) return;
    impl_->dropped = open;
    // The release of the press that opened the calendar goes to the calendar's window.
    impl_->held = false;
    if (open) {
      // The calendar opens on a date: fields typed that are none are refused first.
      if (auto* e = dynamic_cast<PickerEdit*>(impl_->edit.data())) e->checkTyped();
      impl_->readableWeekends();
      impl_->styleFrame();
    }
    invalidate();
    Bridge::guarded([&] { perform(CN_NOTIFY, open ? DTN_DROPDOWN : DTN_CLOSEUP, 0); });
  };
  impl_->watch.held = [this](bool down) {
    if (down == impl_->held) return;
    impl_->held = down;
    invalidate();
  };
  e->installEventFilter(&impl_->watch);
  applyDateMode();
  setBounds(0, 0, 186, 21);
}

DateTimePicker::~DateTimePicker() {
  if (impl_->edit) {
    QObject::disconnect(impl_->edit, nullptr, nullptr, nullptr);
    impl_->edit->removeEventFilter(&impl_->watch);
  }
  if (impl_->popup) impl_->popup->removeEventFilter(&impl_->watch);
  impl_->watch.shown = nullptr;
  impl_->watch.held = nullptr;
}

void DateTimePicker::setDateMode(DateMode m) {
  dateMode_ = m;
  applyDateMode();
}

bool DateTimePicker::dropDownShown() const { return dateMode_ == dmComboBox && kind_ == dtkDate; }

// A time of day has no calendar to drop down: it keeps its arrows whatever the mode says.
void DateTimePicker::applyDateMode() {
  QDateTimeEdit* e = impl_->edit;
  if (!e) return;
  const bool dropDown = dropDownShown();
  e->setCalendarPopup(dropDown);
  e->setButtonSymbols(dropDown ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
  if (dropDown && !impl_->popup) {
    // The calendar's window exists from here on; its showing and hiding are the drop-down's.
    if (QCalendarWidget* cal = e->calendarWidget()) {
      impl_->popup = cal->window();
      if (impl_->popup && impl_->popup != e->window()) impl_->popup->installEventFilter(&impl_->watch);
      else impl_->popup = nullptr;
    }
  }
  invalidate();
}

Rect DateTimePicker::buttonRect() const {
  QDateTimeEdit* e = impl_->edit;
  if (!e || !dropDownShown()) return {};
  QStyleOptionComboBox opt;
  opt.initFrom(e);
  opt.editable = true;
  opt.rect = QRect(0, 0, e->width(), e->height());
  return fromQRect(QApplication::style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, e));
}

bool DateTimePicker::droppedDown() const { return impl_->dropped; }

void DateTimePicker::setDroppedDown(bool v) {
  QWidget* p = impl_->popup.data();
  if (!p || v == impl_->dropped) return;
  if (!v) {
    p->hide();
    return;
  }
  // As the toolkit opens it from the button: below the field, on the screen.
  QDateTimeEdit* e = impl_->edit;
  p->adjustSize();
  QPoint at = e->mapToGlobal(QPoint(0, e->height()));
  p->move(at);
  p->show();
}

bool DateTimePicker::buttonPressed() const { return impl_->dropped || impl_->held; }

void DateTimePicker::setDropDownFrame(Color border, int radius) {
  impl_->frameColor = border == rtl::clNone ? QColor() : toQColor(border);
  impl_->frameRadius = radius;
  if (impl_->dropped) impl_->styleFrame();
}

Color DateTimePicker::dropDownFrameColor() const {
  return impl_->frameColor.isValid() ? fromQColor(impl_->frameColor) : rtl::clNone;
}

int DateTimePicker::dropDownFrameRadius() const { return impl_->frameRadius; }

void DateTimePicker::setKind(DateTimeKind k) {
  kind_ = k;
  if (format_.empty() || format_ == "dd.MM.yyyy" || format_ == "HH:mm") setFormat(k == dtkTime ? "HH:mm" : "dd.MM.yyyy");
  applyDateMode();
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
  if (auto* e = dynamic_cast<PickerEdit*>(impl_->edit.data())) e->dropTyped();
  impl_->edit->setDateTime(QDateTime(toQDate(dt), toQTime(dt)));
  impl_->notified = impl_->edit->dateTime();
  impl_->updating = false;
}

void DateTimePicker::doExit() {
  if (auto* e = dynamic_cast<PickerEdit*>(impl_->edit.data())) e->checkTyped();
  WinControl::doExit();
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
