#include "services/KalvCalcForm.h"

#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "services/KalvCalc.h"

using namespace pf::ui;

namespace {

constexpr Color clResultOk = 0xA9CC68, clResultError = 0x0000FF;

std::string decimalSeparator() { return std::string(1, pf::rtl::formatSettings().decimalSeparator); }

SpeedButton* operatorButton(Form* owner, WinControl* parent, const std::string& name, const std::string& caption,
                            int left) {
  auto* b = new SpeedButton(owner);
  b->setName(name);
  b->setParent(parent);
  b->setCaption(caption);
  b->setGroupIndex(1);
  b->setBounds(left, 2, 26, 24);
  return b;
}

}  // namespace

TFrmSmartComp::TFrmSmartComp(pf::rtl::Component* Owner) : Form(Owner) {
  setName("FrmSmartComp");
  setCaption("SmartComputer");
  setBorderStyle(bsToolWindow);
  setClientSize(260, 118);
  KalvTitleBar1 = new Panel(this);
  KalvTitleBar1->setName("KalvTitleBar1");
  KalvTitleBar1->setParent(this);
  KalvTitleBar1->setAlign(alTop);
  KalvTitleBar1->setHeight(24);
  KalvTitleBar1->setBevelOuter(bvNone);
  KalvTitleBar1->setAlignment(taLeftJustify);
  KalvTitleBar1->setCaption("  SmartComputer");
  KalvTitleBar1->setColor(0x505050);
  KalvTitleBar1->setParentFont(false);
  KalvTitleBar1->font().setColor(0xFFFFFF);
  KalvTitleBar1->font().setStyle(fsBold);
  CompPanel = new Panel(this);
  CompPanel->setName("CompPanel");
  CompPanel->setParent(this);
  CompPanel->setTop(KalvTitleBar1->height() + 1);  // below the title strip
  CompPanel->setAlign(alTop);
  CompPanel->setHeight(30);
  CompPanel->setBevelOuter(bvNone);
  CompPanel->setShowCaption(false);
  BClear = new Button(this);
  BClear->setName("BClear");
  BClear->setParent(CompPanel);
  BClear->setCaption("Clr");
  BClear->setBounds(4, 3, 40, 24);
  Panel1 = new Panel(this);
  Panel1->setName("Panel1");
  Panel1->setParent(CompPanel);
  Panel1->setBounds(50, 0, 120, 30);
  Panel1->setBevelOuter(bvNone);
  Panel1->setShowCaption(false);
  BPlus = operatorButton(this, Panel1, "BPlus", "+", 0);
  BMinus = operatorButton(this, Panel1, "BMinus", "-", 28);
  BOri = operatorButton(this, Panel1, "BOri", "*", 56);
  BPe = operatorButton(this, Panel1, "BPe", "/", 84);
  BPlus->setDown(true);
  FmtLabelInfo1 = new Label(this);
  FmtLabelInfo1->setName("FmtLabelInfo1");
  FmtLabelInfo1->setParent(CompPanel);
  FmtLabelInfo1->setBounds(176, 8, 80, 16);
  Panel2 = new Panel(this);
  Panel2->setName("Panel2");
  Panel2->setParent(this);
  Panel2->setAlign(alClient);
  Panel2->setBevelOuter(bvNone);
  Panel2->setShowCaption(false);
  SmartResult = new Panel(this);
  SmartResult->setName("SmartResult");
  SmartResult->setParent(Panel2);
  SmartResult->setBounds(4, 2, 210, 28);
  SmartResult->setCaption("0");
  SmartResult->setAlignment(taRightJustify);
  SmartResult->setColor(clResultOk);
  BEgal = new Button(this);
  BEgal->setName("BEgal");
  BEgal->setParent(Panel2);
  BEgal->setBounds(218, 2, 38, 28);
  BEgal->setCaption("=");  // an empty button tells nobody what it does
  BBack = new Button(this);
  BBack->setName("BBack");
  BBack->setParent(Panel2);
  BBack->setCaption("Bk");
  BBack->setBounds(218, 34, 38, 26);
  SComp = new Edit(this);
  SComp->setName("SComp");
  SComp->setParent(Panel2);
  SComp->setBounds(4, 34, 210, 26);
  SComp->setText("SmartComputer");

  SComp->onChange = [this](pf::rtl::Component*) { SCSCompChange(); };
  SComp->onEnter = [this](pf::rtl::Component*) { SCompEnter(); };
  SComp->onKeyPress = [this](pf::rtl::Component*, char32_t& k) { SCompKeyPress(k); };
  BEgal->onClick = [this](pf::rtl::Component*) { SCSmartResultClick(); };
  SmartResult->onDblClick = [this](pf::rtl::Component*) { SCSmartResultClick(); };
  BBack->onClick = [this](pf::rtl::Component*) { SCBBackClick(); };
  BClear->onClick = [this](pf::rtl::Component*) { SCBClearClick(); };
  BPlus->onDblClick = [this](pf::rtl::Component*) { SCBPlusDblClick(); };
  BMinus->onDblClick = [this](pf::rtl::Component*) { SCBMinusDblClick(); };
  BOri->onDblClick = [this](pf::rtl::Component*) { SCBOriDblClick(); };
  BPe->onDblClick = [this](pf::rtl::Component*) { BPeClick(); };
}

void TFrmSmartComp::DockInto(WinControl* Bar) {
  CompPanel->setParent(Bar);
  CompPanel->setAlign(alLeft);
  CompPanel->setWidth(260);
  Panel2->setParent(Bar);
  Panel2->setAlign(alClient);
  SComp->setBounds(4, 3, 210, 26);
  SmartResult->setBounds(218, 2, 130, 28);
  BEgal->setBounds(352, 2, 38, 28);
  BBack->setBounds(394, 2, 38, 28);
}

void TFrmSmartComp::SCompEnter() {
  if (SComp->text() != "SmartComputer") return;
  SComp->setText("");
  SComp->font().setStyle(fsBold);
  SComp->font().setColor(0x000000);
}

void TFrmSmartComp::SCSCompChange() {
  CalcError = false;
  bool mulDiv = false;
  const double v = EvalExpression(SComp->text(), CalcError, mulDiv);
  if (!CalcError) SmartResult->setCaption(CalcNumberToText(v));
  SmartResult->setColor(CalcError ? clResultError : clResultOk);
}

void TFrmSmartComp::SCompKeyPress(char32_t& Key) {
  if (Key == 13) {
    BEgal->click();
    SComp->setSelStart(255);
    Key = 0;
  } else if (Key == U'.' || Key == U',') {
    Key = static_cast<unsigned char>(pf::rtl::formatSettings().decimalSeparator);
  }
}

void TFrmSmartComp::SCSmartResultClick() {
  // The panel still shows the last good value of another expression: the one in error stays for the user to mend.
  if (CalcError) return;
  SComp->setText(
      pf::rtl::stringReplace(SmartResult->caption(), std::string(1, pf::rtl::formatSettings().thousandSeparator), ""));
}

void TFrmSmartComp::SCBBackClick() {
  std::string t = SComp->text();
  if (!t.empty()) t.pop_back();
  SComp->setText(t);
}

void TFrmSmartComp::SCBClearClick() { SComp->setText(""); }

void TFrmSmartComp::append(const std::string& s) {
  SComp->setText(SComp->text() + s);
  SCScrollToEnd();
}

void TFrmSmartComp::SCBPlusDblClick() { append("+"); }
void TFrmSmartComp::SCBMinusDblClick() { append("-"); }
void TFrmSmartComp::SCBOriDblClick() { append("*"); }
void TFrmSmartComp::BPeClick() { append("/"); }
void TFrmSmartComp::SCBPeDblClick() { append("/"); }
void TFrmSmartComp::SCBCifraClick(pf::rtl::Component* Sender) {
  if (auto* c = dynamic_cast<Control*>(Sender)) append(c->caption());
}
void TFrmSmartComp::SCSpeedButton1Click() { append(decimalSeparator()); }
void TFrmSmartComp::SpeedButton1Click() { append(decimalSeparator()); }
void TFrmSmartComp::SCBLParClick() { append("("); }
void TFrmSmartComp::SCBRParClick() { append(")"); }

void TFrmSmartComp::SCScrollToEnd() {
  const int len = static_cast<int>(pf::rtl::utf8::length(SComp->text()));
  SComp->setSelStart(std::max(0, len - 1));
  SComp->setSelLength(len > 0 ? 1 : 0);
}

void TFrmSmartComp::SCAdd(double Value) {
  SCompEnter();
  // The buttons keep one of them down; with none down the number is added.
  std::string op = "+";
  if (BPlus->down()) op = "+";
  if (BMinus->down()) op = "-";
  if (BOri->down()) op = "*";
  if (BPe->down()) op = "/";
  std::string number = pf::rtl::floatToStr(Value);
  if (Value < 0) number = "(" + number + ")";
  const std::string t = SComp->text();
  const bool afterOperand = !t.empty() && ((t.back() >= '0' && t.back() <= '9') || t.back() == ')');
  SComp->setText(afterOperand ? t + op + number : t + number);
  SCScrollToEnd();
}
