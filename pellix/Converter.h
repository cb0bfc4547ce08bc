#pragma once
// What the converter program does, apart from its window: one conversion, the batch run
// over a list file, the settings and the state of the main dialog.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "pellix/SiteFile.h"
#include "platform/system/PathText.h"

namespace pellix {

inline constexpr const char* kPellixKey = "HKEY_LOCAL_MACHINE\\Software\\Zelk\\Pellix";
inline constexpr const char* kProgramName = "Pellix";

enum class ConvertKind { Xml = 0, Csv = 1, FlowLinkCsv = 2 };

// Where the converter's messages go: modal boxes in the dialog, standard error in a
// batch run without a display, a recorder in tests.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Error(const std::string& text) = 0;
  virtual void Info(const std::string& text) = 0;
};

class StderrSink : public MessageSink {
 public:
  void Error(const std::string& text) override;
  void Info(const std::string& text) override;
};

// Converts one site file next to itself; every failure is reported to the sink.
bool ConvertSiteFile(const platform::FilePath& path, ConvertKind kind, const BlockFlags& flags, bool siteNameLine,
                     MessageSink& sink);
inline bool ConvertSiteFileToCsv(const platform::FilePath& path, const BlockFlags& flags, bool siteNameLine,
                                 MessageSink& sink) {
  return ConvertSiteFile(path, ConvertKind::Csv, flags, siteNameLine, sink);
}
inline bool ConvertSiteFileToXml(const platform::FilePath& path, const BlockFlags& flags, bool siteNameLine,
                                 MessageSink& sink) {
  return ConvertSiteFile(path, ConvertKind::Xml, flags, siteNameLine, sink);
}
inline bool ConvertSiteFileToFlowLinkCsv(const platform::FilePath& path, bool siteNameLine, MessageSink& sink) {
  return ConvertSiteFile(path, ConvertKind::FlowLinkCsv, kAllBlocks, siteNameLine, sink);
}

// Converts every line of a list file: "path[,format]" with the format XML, CSV (the
// default) or FLCSV. Returns the number of failures: the unreadable list file, a line
// with another format and each failed conversion count, and each is reported.
int RunBatchFile(const std::string& commandLine, const std::string& programName, bool siteNameLine, MessageSink& sink);

// "FlowLink Dump Site Name Line Enabled"
bool ReadSiteNameFlag();

// The nine dump flags: "All", then the eight blocks.
using DumpFlags = std::array<bool, 9>;

struct ConverterSettings {
  DumpFlags dump{true, false, false, false, false, false, false, false, false};
  bool flowLinkButton = false;
  platform::FilePath lastDirectory;

  static ConverterSettings Load(const platform::FilePath& currentDirectory);
  // Written when the dialog ends with Exit.
  void Save() const;
};

// The main dialog's state, kept apart from its widgets.
class ConverterModel {
 public:
  explicit ConverterModel(const platform::FilePath& currentDirectory);

  const ConverterSettings& Settings() const { return settings_; }
  const std::vector<platform::FilePath>& Paths() const { return paths_; }

  // Takes the check boxes' states and applies the "All" rule: with "All" on the eight
  // blocks are set and their boxes are disabled.
  void SetFlags(const DumpFlags& flags);
  const DumpFlags& Flags() const { return settings_.dump; }
  bool BlockBoxesEnabled() const { return !settings_.dump[0]; }
  BlockFlags Blocks() const;

  void AddFiles(const std::vector<platform::FilePath>& fullPaths);
  // Indices into Paths(); removed all at once.
  void Remove(std::vector<int> indices);
  void Clear() { paths_.clear(); }
  bool DumpEnabled() const { return !paths_.empty(); }
  // What the list shows of a path: "..." and its file name.
  static platform::FilePath DisplayText(const platform::FilePath& path);

  // Converts every listed file in list order; progress(done) after each.
  void Dump(ConvertKind kind, bool siteNameLine, MessageSink& sink, const std::function<void(int)>& progress);

  // Exit: the list is cleared and the settings written.
  void Exit();

 private:
  ConverterSettings settings_;
  std::vector<platform::FilePath> paths_;
};

}  // namespace pellix
