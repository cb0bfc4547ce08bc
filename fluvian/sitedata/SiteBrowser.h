#pragma once
// The rows of the site browser: the site files of a data directory, or the site
// databases of its MERGE directory with their edit copies. Every row keeps the full
// paths of its files; nothing is ever rebuilt from a row's text.
#include <string>
#include <vector>

#include "platform/system/PathText.h"

struct SiteDirRow {
  platform::WinText text;       // fixed-pitch columns
  platform::FilePath path;      // the site file, or the database in MERGE
  platform::FilePath editPath;  // the database's edit copy in EDIT; empty for site files
};

// The column heading over the rows: each word starts at its column of the rows.
std::string SiteDirHeading(bool databases);
// "%-15s%-10s%s": file name, site id, location.
std::string SiteFileRowText(const std::string& fileName, const std::string& siteId, const std::string& location);
// "%-10s%-5s%-9s%c %-9s%s": base name, extension, start date, '-', end date, location.
std::string DatabaseRowText(const std::string& fileName, const std::string& start, const std::string& end,
                            const std::string& location);

// One row per readable site file of version 3 or later in the directory, in name order.
// With an edit directory the rows are databases and each gets its edit copy's path.
std::vector<SiteDirRow> ListSiteDirRows(const platform::FilePath& directory,
                                        const platform::FilePath& editDirectory = {});

// Deletes the row's files (a database with its edit copy; a file already gone counts as
// deleted). False with the file and the system's reason in error; the database is then
// kept whole with its edit copy.
bool DeleteSiteRowFiles(const SiteDirRow& row, std::string& error);
// The row that becomes current after row `deleted` went and `remaining` rows are left:
// the next, or the previous when it was the last; -1 when none is left.
int RowAfterDelete(int deleted, int remaining);

// The site id (Windows-1252) of a folder chosen as site sub-directory: the folder must lie
// in the data directory's "Site-<id>" folder (case does not matter), or below it, and its
// name must stand for a site id.
bool SiteIdOfSubDir(const platform::FilePath& dataDirectory, const platform::FilePath& chosen,
                    platform::WinText& siteId);
