#pragma once
// The channel table editor's data: one channel of a site file as rows of (time, value),
// the row of a time, changes over a span of rows and the save that writes the values back
// into the file. A save writes a whole new file beside the site file and renames it over
// the old one, so the site file is never missing and a failed or interrupted save leaves
// it as it was.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fluvian/sitedata/SiteTypes.h"
#include "platform/system/PathText.h"

enum RowMode : int { ROW_NEAREST = 0, ROW_FLOOR = 1, ROW_CEILING = 2 };

// A time as the table's date and time fields hold it: four-digit year, seconds.
struct TableTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const TableTime&) const = default;
};

// A file's two-digit year with the date-time pivot (kDateTimeYearPivot); a full year stays.
int WidenTableYear(int year);

// The row of a time: -1 before the start. A channel logged at interval 0 maps every time
// at or after the start to row 0.
int64_t RowFromTime(const TableTime& start, int interval, const TableTime& when, int mode);
// The time of a row: start + row x interval minutes.
TableTime RowTime(const TableTime& start, int interval, int64_t row);

// The steps of a save, in order; a fault hook can stop the save at any of them.
enum TableSaveStep : int {
  SAVE_OPEN = 0,    // the new file beside the site file
  SAVE_HEAD = 1,    // the bytes before the values
  SAVE_VALUES = 2,  // the values
  SAVE_TAIL = 3,    // every byte after them
  SAVE_COMMIT = 4,  // the rename over the site file
};

class ChannelTable {
 public:
  // Result codes of Open.
  enum { OPEN_OK = 0, OPEN_NO_FILE = 1, OPEN_NO_DATA = 2 };

  // The channel types 1..23 the file holds, ascending; empty when it cannot be read.
  static std::vector<int16_t> ChannelTypes(const platform::FilePath& path);

  // Reads the channel's header and values.
  int Open(const platform::FilePath& path, int16_t channelType);

  const platform::FilePath& Path() const { return path_; }
  int16_t ChannelType() const { return channelType_; }
  uint16_t UnitCode() const { return unitCode_; }
  size_t Count() const { return values_.size(); }
  int Interval() const { return interval_; }
  uint32_t DataOffset() const { return dataOffset_; }
  const TableTime& Start() const { return start_; }
  const TableTime& End() const { return end_; }
  float Value(size_t row) const { return values_[row]; }
  void SetValue(size_t row, float value) { values_[row] = value; }
  const std::vector<float>& Values() const { return values_; }
  TableTime TimeOfRow(size_t row) const { return RowTime(start_, interval_, int64_t(row)); }

  // The value header of the table: the channel's name (level 1 for a logged flow) and
  // its unit, "Nivå 1 (ft)".
  std::string ValueHeading() const;

  // The row that go-to shows: the nearest one, kept inside the table.
  size_t GotoRow(const TableTime& when) const;
  // Changes the rows from the first at or after `from` to the last at or before `to`;
  // an empty span changes nothing. Returns the number of rows changed.
  enum Change { CHANGE_ADD, CHANGE_SET, CHANGE_SUBTRACT };
  size_t Modify(Change change, const TableTime& from, const TableTime& to, double value);

  // Writes the values into the file; every other byte stays. False when it failed
  // (reason says why); the file is then as it was. `fault` (tests) is asked before each
  // step and stops the save when it answers false.
  bool Save(std::string* reason = nullptr, const std::function<bool(int step)>& fault = nullptr);

 private:
  platform::FilePath path_;
  int16_t channelType_ = 0;
  uint16_t unitCode_ = 0;
  int interval_ = 0;
  uint32_t dataOffset_ = 0;
  TableTime start_, end_;
  std::vector<float> values_;
};

// Makes a site's edit copy from its cumulative twin when the edit copy is missing: the
// path's last "/EDIT/" becomes "/MERGE/". An existing file is never overwritten. True
// when the copy was made.
bool MakeEditCopy(const platform::FilePath& editPath);
