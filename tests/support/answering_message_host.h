#pragma once
// A message host for tests and benchmarks that drive the real flows: it shows no window, answers every message at
// once (Yes where Yes is offered, else OK) and keeps each text in order, so a run can check what the user would
// have read. Header-only: the includer links the services library.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/KalvMultiLangDlg.h"

namespace kvz::testing {

class AnsweringMessageHost : public IKalvMessageHost {
public:
  std::vector<std::string> shown;  // the texts in the order they were shown
  bool answerYes = true;           // false: always OK, even where Yes is offered
  bool withCaptions = false;       // record "Caption Text" for messages that have a caption
  std::deque<TMsgResult> script;   // answers given in turn before the rule above applies (6 Yes, 7 No, 2 Cancel)
  // Called with each text as it is shown, before it is answered (a test acts "while the user reads").
  std::function<void(const std::string&)> onShow;

  std::unique_ptr<IKalvMessageForm> CreateMessageForm() override { return std::make_unique<Form>(*this); }
  int ScreenWidth() override { return 1920; }
  void* ActiveForm() override { return nullptr; }
  void KillWizard(void*) override {}
  int BeginArrowCursor() override { return 0; }
  void RestoreCursor(int) override {}

private:
  class Form : public IKalvMessageForm {
  public:
    explicit Form(AnsweringMessageHost& Host) : Host_(Host) {}
    void SetUserName(const std::string&) override {}
    void SetCurrentMess(const std::string& Text) override { Text_ = Text; }
    void SetTip(TMsgDlgType) override {}
    void SetUseActiveLabel(bool) override {}
    void SetTarget(const pf::rtl::Rect&) override {}
    void SetCheckNuMaiAfisa(bool, bool) override {}
    bool CheckNuMaiAfisaChecked() const override { return false; }
    pf::rtl::Size MeasureText(const std::string&, int) override { return {100, 20}; }
    void SetInfoSize(int, int) override {}
    void SetMinBaza(int) override {}
    void SetTitlu(const std::string& Caption) override { Caption_ = Caption; }
    void SetHelpContext(int) override {}
    bool HasButton(TMsgDlgBtn) const override { return true; }
    void ShowButton(TMsgDlgBtn Btn, int, bool) override { Yes_ = Yes_ || Btn == mbYes; }
    void SetButtonCancel(TMsgDlgBtn, bool) override {}
    TMsgResult ShowModal() override {
      Host_.shown.push_back(Host_.withCaptions && !Caption_.empty() ? Caption_ + " " + Text_ : Text_);
      if (Host_.onShow) Host_.onShow(Text_);
      if (!Host_.script.empty()) {
        const TMsgResult r = Host_.script.front();
        Host_.script.pop_front();
        return r;
      }
      return Host_.answerYes && Yes_ ? 6 : 1;
    }
    int Tag() const override { return 0; }
    void SetTag(int) override {}
    void SetTimer(int, int) override {}
    void KillTimer(int) override {}
    void Close() override {}

  private:
    AnsweringMessageHost& Host_;
    std::string Text_, Caption_;
    bool Yes_ = false;
  };
};

}  // namespace kvz::testing
