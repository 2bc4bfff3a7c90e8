#include "../kernel_p.h"

#include <pf/ui/testing_windows.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QWidget>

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

void collect(QWidget* w, std::vector<std::string>& out) {
  if (w->isWindow()) addText(out, w->windowTitle());
  if (auto* label = qobject_cast<QLabel*>(w)) addText(out, label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(w)) addText(out, button->text());
  if (auto* group = qobject_cast<QGroupBox*>(w)) addText(out, group->title());
  if (auto* combo = qobject_cast<QComboBox*>(w)) addText(out, combo->currentText());
  if (!qobject_cast<QComboBox*>(w)) addText(out, w->toolTip());
  if (auto* table = qobject_cast<QTableView*>(w); table && table->model()) {
    const QAbstractItemModel* m = table->model();
    for (int r = 0; r < m->rowCount(); ++r)
      for (int c = 0; c < m->columnCount(); ++c) addText(out, m->data(m->index(r, c)).toString());
  }
  for (QObject* child : w->children())
    if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow()) collect(cw, out);
}

}  // namespace

std::vector<std::string> toolkitTexts(const WinControl& control) {
  std::vector<std::string> out;
  if (QWidget* w = detail::widgetOf(&control)) collect(w, out);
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

}  // namespace pf::ui::test
