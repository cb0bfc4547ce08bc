#pragma once
// Moravi's dialog: a thin window over AddressTool.
#include <QDialog>
#include <functional>
#include <memory>

#include "moravi/AddressTool.h"

namespace Ui {
class AddressDlg;
}

namespace moravi {

class AddressDlg : public QDialog, public AddressUi {
  Q_OBJECT
 public:
  explicit AddressDlg(QWidget* parent = nullptr);
  ~AddressDlg() override;

  // Replaceable so that tests need no modal box.
  std::function<void(MessageKind, const std::string& caption, const std::string& text)> showMessage;

  const AddressTool& Tool() const { return tool_; }
  void ShowAbout();

  void done(int result) override;

  // AddressUi
  void SetBusy(bool busy) override;
  void ShowCurrentAddress(const std::string& text) override;
  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override;

 private:
  std::unique_ptr<Ui::AddressDlg> ui_;
  AddressTool tool_;
  bool waitCursor_ = false;
};

}  // namespace moravi
