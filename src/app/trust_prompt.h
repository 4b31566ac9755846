#pragma once

#include <QMessageBox>
#include <QPointer>
#include <functional>

namespace kestrelle {

// The accessibility prompt, as the system shows it to an app that asks for access it does not
// have: what is needed, and a way to the settings where it is granted. Not modal; shown once at
// a time.
class TrustPrompt {
 public:
  explicit TrustPrompt(std::function<void()> openSettings);
  ~TrustPrompt();

  void show();
  QMessageBox* box() const { return box_; }

 private:
  std::function<void()> openSettings_;
  QPointer<QMessageBox> box_;
};

}  // namespace kestrelle
