#pragma once
// Answers the program's modal boxes from a list the test writes in advance. Each box must match
// the next expected step (kind, and a text its caption or message contains); a box nobody
// expected, a box of the wrong kind and a step left unanswered at the end are test failures.
//
//   TDialogScript script;
//   script.ExpectMessage("überschreiben", IDYES).ExpectSaveFile("Speichern", dir + "/a.kal");
//   ... code that asks ...
#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

class TDialogScript {
 public:
  using FailureHandler = std::function<void(const std::string& message)>;

  // The handler is for testing the script itself; by default a failure fails the running test.
  explicit TDialogScript(FailureHandler onFailure = {})
      : OnFailure_(onFailure ? std::move(onFailure)
                             : [](const std::string& m) { ADD_FAILURE() << m; }) {
    Previous_ = SetDialogHook([this](const TDialogRequest& r) { return Answer(r); });
  }

  ~TDialogScript() {
    SetDialogHook(std::move(Previous_));
    for (const Step& s : Steps_)
      OnFailure_("expected box never shown: " + Describe(s.Kind, s.Contains));
  }

  TDialogScript(const TDialogScript&) = delete;
  TDialogScript& operator=(const TDialogScript&) = delete;

  TDialogScript& Expect(TDialogKind kind, const QString& contains, TDialogAnswer answer) {
    Steps_.push_back({kind, contains, std::move(answer)});
    return *this;
  }
  TDialogScript& ExpectMessage(const QString& contains, int result) {
    return Expect(TDialogKind::Message, contains, TDialogAnswer{result, {}, 0, {}});
  }
  // An empty path cancels the box.
  TDialogScript& ExpectOpenFile(const QString& contains, const QString& path) {
    return Expect(TDialogKind::OpenFile, contains, FileAnswer(path));
  }
  TDialogScript& ExpectSaveFile(const QString& contains, const QString& path) {
    return Expect(TDialogKind::SaveFile, contains, FileAnswer(path));
  }
  // No value cancels the box.
  TDialogScript& ExpectInput(const QString& contains, std::optional<QString> value) {
    return Expect(TDialogKind::InputQuery, contains,
                  TDialogAnswer{value ? IDOK : IDCANCEL, value.value_or(QString()), 0, {}});
  }
  TDialogScript& ExpectColor(TColor color, const TCustomColors& custom) {
    return Expect(TDialogKind::Color, QString(), TDialogAnswer{IDOK, {}, color, custom});
  }

  // Every box shown so far, in order, for checks on captions, buttons and presets.
  const std::vector<TDialogRequest>& Shown() const { return Shown_; }
  bool Done() const { return Steps_.empty(); }

 private:
  struct Step {
    TDialogKind Kind;
    QString Contains;
    TDialogAnswer Reply;
  };

  static TDialogAnswer FileAnswer(const QString& path) {
    return TDialogAnswer{path.isEmpty() ? IDCANCEL : IDOK, path, 0, {}};
  }

  static std::string Describe(TDialogKind kind, const QString& text) {
    static const char* const names[] = {"message", "open file", "save file", "input", "colour"};
    return std::string(names[int(kind)]) + " box \"" + text.toStdString() + "\"";
  }

  TDialogAnswer Answer(const TDialogRequest& r) {
    Shown_.push_back(r);
    QString seen = r.Caption + u'\n' + r.Text;
    bool matches = !Steps_.empty() && Steps_.front().Kind == r.Kind &&
                   seen.contains(Steps_.front().Contains, Qt::CaseInsensitive);
    if (!matches) {
      OnFailure_("unexpected " + Describe(r.Kind, seen) +
                 (Steps_.empty() ? std::string(" (no box expected)")
                                 : ", expected " + Describe(Steps_.front().Kind,
                                                            Steps_.front().Contains)));
      // Cancel is the answer that changes least.
      return TDialogAnswer{r.Buttons == TMsgButtons::YesNo ? IDNO : IDCANCEL, {}, 0, {}};
    }
    TDialogAnswer reply = Steps_.front().Reply;
    Steps_.pop_front();
    return reply;
  }

  FailureHandler OnFailure_;
  TDialogHook Previous_;
  std::deque<Step> Steps_;
  std::vector<TDialogRequest> Shown_;
};
