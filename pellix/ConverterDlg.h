#pragma once
// The converter's main dialog: a thin window over ConverterModel.
#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "pellix/Converter.h"

class QCheckBox;
class QWidget;

namespace Ui {
class ConverterDlg;
}

namespace pellix {

// Messages as modal boxes titled with the program's name.
class BoxSink : public MessageSink {
 public:
  explicit BoxSink(QWidget* parent) : parent_(parent) {}
  void Error(const std::string& text) override;
  void Info(const std::string& text) override;

 private:
  QWidget* parent_;
};

class ConverterDlg : public QDialog {
  Q_OBJECT
 public:
  explicit ConverterDlg(bool siteNameLine, QWidget* parent = nullptr);
  ~ConverterDlg() override;

  // Replaceable so that tests need no file dialog or modal box.
  std::function<QStringList(QWidget*, const QString& directory)> chooseFiles;
  void SetMessageSink(MessageSink* sink) { sink_ = sink; }

  const ConverterModel& Model() const { return model_; }

 private:
  void ShowAbout();
  void Add();
  void Remove();
  void Clear();
  void Dump(ConvertKind kind);
  void Exit();
  void TakeBoxes();
  void ShowFlags();
  void UpdateButtons();
  void RefillList();

  std::unique_ptr<Ui::ConverterDlg> ui_;
  std::array<QCheckBox*, 9> boxes_{};
  ConverterModel model_;
  bool siteNameLine_;
  BoxSink boxes_sink_;
  MessageSink* sink_;
};

}  // namespace pellix
