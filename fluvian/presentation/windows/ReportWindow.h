#pragma once
// "REP3_WIN": the choices of one report of a site file (sections, span, daily window,
// averaging, channels, computed flows, header, format and destination), the report made
// from them and shown in the viewer. In the automatic CSV mode the report is written
// without a question and the window closes itself.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fluvian/flow/PrimaryDeviceRef.h"
#include "fluvian/presentation/ReportChoices.h"
#include "fluvian/presentation/ReportWriter.h"
#include "fluvian/shell/windows/WindowPattern.h"
#include "platform/system/PathText.h"

class ZafComboBox;
class ZafVtList;

class ReportWindow : public FormWindow {
 public:
  static constexpr int EV_REPORT_HELP = 10001, EV_REPORT_DONE = 10002, EV_REPORT_CREATE = 10003,
                       EV_REPORT_BROWSE = 10004, EV_REPORT_DEVICE_1 = 10006, EV_REPORT_HEADER = 10009;

  // format 0 CSV, 1 text; editPath is offered as the second data source when
  // editedAvailable. Automatic (CSV) messages go to log.
  ReportWindow(const platform::FilePath& sitePath, int format, bool editedAvailable, const platform::FilePath& editPath,
               bool automatic, ReportMessageSink log = nullptr);
  ~ReportWindow() override;
  const char* ClassName() const override { return "ReportWindow"; }
  static std::span<const FormText> Texts();

  ZafEventType Event(const ZafEventStruct& event) override;
  void UpdateHeaderFields();
  void CollectHeaderOptions();
  void RefreshDeviceTexts();
  // The choices as the create step reads them.
  ReportChoices Choices() const;
  void CreateReport();
  void BrowseDestination();
  void ShowReport();

  int RowCount() const { return int(rowTypes_.size()); }
  const ReportDevice& Device(int k) const { return devices_[k]; }
  // The reference the device chooser edits flow k (0..2) through.
  PrimaryDeviceRef DeviceRef(int k);
  const DateTime& DataStart() const { return dataStart_; }
  const DateTime& DataEnd() const { return dataEnd_; }

 private:
  void BuildChannelRows();
  void BuildFlowGroups();
  void FillLists();
  void Say(const std::string& text);
  ZafButton* Check(const char* name) const;
  bool Checked(const char* name) const;
  int Index(const char* name) const;

  // The path the destination field names (see PathField).
  platform::FilePath Destination() const;

  platform::FilePath sitePath_, editPath_;
  platform::PathField destination_;
  int format_;
  bool editedAvailable_;
  bool automatic_;
  ReportMessageSink log_;
  std::unique_ptr<ReportWriter> writer_;
  int levelPresent_[3] = {0, 0, 0};
  int velocityPresent_[3] = {0, 0, 0};
  int programLoaded_ = 0;
  int deviceState_[3] = {0, 0, 0};
  int unitsKnown_[3] = {0, 0, 0};
  int editingFlow_ = 1;
  ReportDevice devices_[3];
  int16_t tablePoints_[3] = {0, 0, 0};  // the chooser's view of each device's point count
  std::vector<int> intervals_;
  std::vector<int> rowTypes_;
  DateTime dataStart_, dataEnd_;
  ReportHeaderRecord headerRecord_;
  ZafVtList* deviceList_[3] = {nullptr, nullptr, nullptr};
  ZafComboBox* levelSource_[3] = {nullptr, nullptr, nullptr};
  ZafComboBox* velocitySource_[3] = {nullptr, nullptr, nullptr};
};

// Opens a report window (the presentation service).
void OpenReportWindow(const platform::FilePath& sitePath, int format, bool editedAvailable,
                      const platform::FilePath& editPath, bool automatic, ReportMessageSink log = nullptr);
