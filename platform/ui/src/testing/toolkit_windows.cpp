#include "../kernel_p.h"

#include <pf/ui/testing_windows.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QLabel>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace pf::ui::test {

namespace {

void addText(std::vector<std::string>& out, const QString& text) {
  for (const QChar c : text)
    if (c.isLetter()) {
      out.push_back(text.toStdString());
      return;
    }
}

// Shown: only what the user can read now (hidden pages left out, an item view's rows in its viewport), so a
// dialog polled while it fills a long list is read in time that does not grow with the list.
enum class Reach { Everything, Shown };

void collect(QWidget* w, std::vector<std::string>& out, Reach reach = Reach::Everything) {
  if (reach == Reach::Shown && !w->isVisible()) return;
  if (w->isWindow()) addText(out, w->windowTitle());
  if (auto* label = qobject_cast<QLabel*>(w)) addText(out, label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(w)) addText(out, button->text());
  if (auto* group = qobject_cast<QGroupBox*>(w)) addText(out, group->title());
  if (auto* tabs = qobject_cast<QTabBar*>(w))
    for (int i = 0; i < tabs->count(); ++i) addText(out, tabs->tabText(i));
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    addText(out, combo->currentText());
    for (int i = 0; i < combo->count(); ++i) addText(out, combo->itemText(i));  // the items its list drops down
  }
  if (!qobject_cast<QComboBox*>(w)) addText(out, w->toolTip());
  if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model()) {
    for (int i = 0; i < header->count(); ++i)
      addText(out, header->model()->headerData(i, header->orientation()).toString());
  } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
    // The items of lists, tables and trees as their delegate writes them.
    const QAbstractItemModel* m = view->model();
    const QModelIndex root = view->rootIndex();
    auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegate());
    const QRect port = view->viewport()->rect();
    for (int r = 0; r < m->rowCount(root); ++r)
      for (int c = 0; c < m->columnCount(root); ++c) {
        const QModelIndex index = m->index(r, c, root);
        if (reach == Reach::Shown && !view->visualRect(index).intersects(port)) continue;
        const QVariant v = m->data(index);
        addText(out, delegate ? delegate->displayText(v, view->locale()) : v.toString());
      }
  }
  for (QObject* child : w->children())
    if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow()) collect(cw, out, reach);
}

}  // namespace

std::vector<std::string> toolkitTexts(const WinControl& control) {
  std::vector<std::string> out;
  if (QWidget* w = detail::widgetOf(&control)) collect(w, out);
  return out;
}

std::vector<std::string> fontFamilies() {
  std::vector<std::string> out;
  for (const QString& f : QFontDatabase::families()) out.push_back(f.toStdString());
  return out;
}

void onNextToolkitDialog(std::function<void(const std::vector<std::string>& texts)> script) {
  auto* watch = new QTimer(QApplication::instance());
  auto pending = std::make_shared<std::function<void(const std::vector<std::string>&)>>(std::move(script));
  watch->setInterval(20);
  QObject::connect(watch, &QTimer::timeout, watch, [watch, pending] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    watch->stop();
    watch->deleteLater();
    std::vector<std::string> texts;
    collect(dialog, texts);
    (*pending)(texts);
    dialog->reject();
  });
  watch->start();
}


ToolkitDialogView runningToolkitDialog() {
  ToolkitDialogView view;
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!dialog || !dialog->isVisible()) return view;
  // The window the window system shows now: the toolkit makes a new one when a dialog's stacking flag changed.
  view.windowId = dialog->windowHandle() ? static_cast<std::uint64_t>(dialog->windowHandle()->winId()) : 0;
  collect(dialog, view.texts, Reach::Shown);
  return view;
}

std::optional<Point> toolkitDialogButton(const std::string& text) {
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!dialog) return std::nullopt;
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || !b->isEnabled() || b->window() != dialog) continue;
    if (b->text().remove(QLatin1Char('&')).toStdString() != text) continue;
    const QPoint c = b->mapToGlobal(b->rect().center());
    return Point{c.x(), c.y()};
  }
  return std::nullopt;
}

void cancelRunningToolkitDialog() {
  if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
}

namespace {
std::vector<QPointer<QTimer>>& waitingScripts() {
  static std::vector<QPointer<QTimer>> list;
  return list;
}
}  // namespace

void forgetToolkitDialogScripts() {
  for (const QPointer<QTimer>& t : waitingScripts())
    if (t) {
      t->stop();
      t->deleteLater();
    }
  waitingScripts().clear();
}

void whenToolkitDialogShows(std::function<void()> script) {
  auto* watch = new QTimer(QApplication::instance());
  waitingScripts().push_back(watch);
  QPointer<QWidget> before = QApplication::activeModalWidget();
  auto pending = std::make_shared<std::function<void()>>(std::move(script));
  watch->setInterval(20);
  QObject::connect(watch, &QTimer::timeout, watch, [watch, pending, before] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || dialog == before.data()) return;
    watch->stop();
    watch->deleteLater();
    (*pending)();
  });
  watch->start();
}

std::vector<std::string> untranslatedToolkitTexts() { return pf::ui::untranslatedToolkitTexts(); }
void forgetUntranslatedToolkitTexts() { pf::ui::forgetUntranslatedToolkitTexts(); }

}  // namespace pf::ui::test
