#pragma once
// The user's files that the program reads at start and writes back (ba.dat, phones.dat,
// userch.dat, dirpref.dat). One that is there but could not be read is never written over
// with defaults: the run uses the defaults, the user is told, and the file is replaced only
// when the user saves a change and agrees to replace it.
#include <string>

#include "platform/system/PathText.h"

// Whether a read failure means "the file is there": anything but a path that names nothing
// (a dangling link names something).
bool FileIsThere(const platform::FilePath& path);

// Records that `path` is there but could not be read and tells the user once in this run:
// "<path> cannot be read (<reason>); <fallback> are used." `baseline` is the text the run
// would write when the user changed nothing.
void KeepUnreadableFile(const platform::FilePath& path, const std::string& reason, const std::string& fallback,
                        const std::string& baseline);
// Moves the baseline of a kept file (what the run holds when the user changed nothing).
void SetKeptFileBaseline(const platform::FilePath& path, const std::string& baseline);
// Whether `content` may replace `path`: always for a file read normally. For a kept file,
// not while the content is its baseline; otherwise only when the user agrees to replace the
// file that could not be read (a yes makes it an ordinary file for the rest of the run).
bool MayWriteFile(const platform::FilePath& path, const std::string& content);
// Writes `content` to the user's file when MayWriteFile lets it. A write that fails (the
// directory is read-only, a directory stands in the file's place) is told once per file in
// this run. False only when the write failed.
bool WriteKeptFile(const platform::FilePath& path, const std::string& content);
bool IsKeptFile(const platform::FilePath& path);
// Tests: a new run.
void ForgetKeptFiles();
