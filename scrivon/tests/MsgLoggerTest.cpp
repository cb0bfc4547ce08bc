/*
 * Tests the core logger directly, without a bus. A table first runs each listed call against an
 * object in four states and compares the result code and the state left behind, written as one
 * string. The fixture tests then cover what objects share when they attach to one log by path or
 * id, which files are refused, the exact bytes of a record, the size limit and use from several
 * threads. Most checks read the log file back from disk, so they see what was really written and
 * not only what a call returned.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/Clock.h"
#include "platform/system/Files.h"
#include "platform/testsupport/TestSupport.h"
#include "scrivon/core/CoMsgLogger.h"
#include "scrivon/core/SharedLogFile.h"

namespace scrivon {
namespace {

using testsupport::ReadFile;

std::string Hr(HRESULT hr) {
  switch (hr) {
    case S_OK:
      return "S_OK";
    case E_FAIL:
      return "E_FAIL";
    case E_UNEXPECTED:
      return "E_UNEXPECTED";
  }
  // An unexpected code is shown as a number, so a failed comparison in the table still tells which
  // code came back.
  return "hr=" + std::to_string(hr);
}

// What the object is attached to after a call: no log, or a log that is closed,
// open and started, or open and stopped.
std::string StateOf(CCoMsgLogger& o) {
  uint16_t open = 0, started = 0;
  // IsLogOpen fails when no log is attached, and that failure is what tells "none" from "closed".
  if (o.IsLogOpen(open) != S_OK) return "none";
  if (!open) return "closed";
  o.IsLogStarted(started);
  return started ? "started" : "stopped";
}

// The result of a call and the state it left; a function, so the call runs first.
std::string After(HRESULT hr, CCoMsgLogger& o) { return Hr(hr) + " " + StateOf(o); }

size_t CountHeaders(const std::string& path) {
  std::string text = ReadFile(path);
  size_t n = 0;
  // A record has one header, so the number of marks is the number of records, as long as no
  // message contains the mark itself. A file that was never created must read as empty text and
  // count 0; the table's unattached cells rely on that.
  for (size_t at = text.find(" - Time: "); at != std::string::npos; at = text.find(" - Time: ", at + 1)) ++n;
  return n;
}

// The order is shared by kStateNames and by the expected column of each MethodRow, so a new state
// needs an entry in both and a setup step in the test's loop.
enum State { kUnattached, kAttachedClosed, kOpenStarted, kOpenStopped, kStateCount };
const char* kStateNames[] = {"unattached", "attached, closed", "open, started", "open, stopped"};

struct Cell {
  std::string path;         // the file the object opened (or will open)
  std::string otherPath;    // a second writable file
  std::string badPath;      // a file in a directory that does not exist
  uint32_t otherLogId = 0;  // a live log the object is not attached to
};

// One call and its outcome per state. The function returns text so that result code, state and
// out-parameter are compared together, and a mismatch prints all of them.
struct MethodRow {
  const char* call;
  std::function<std::string(CCoMsgLogger&, const Cell&)> run;
  const char* expected[kStateCount];  // "-" skips a cell that has no meaning
};

TEST(MsgLoggerMethods, EveryMethodInEveryState) {
  testsupport::TestDirs dirs;
  const std::vector<MethodRow> rows = {
      {"Open(its path)",
       [](CCoMsgLogger& o, const Cell& c) {
         // Opening the same path again succeeds but changes nothing: a stopped log stays stopped.
         uint32_t id = 0;
         return After(o.Open(platform::FilePath(c.path), id), o);
       },
       {"S_OK started", "S_OK started", "S_OK started", "S_OK stopped"}},
      {"Open(another path)",
       [](CCoMsgLogger& o, const Cell& c) {
         // A closed log can still take a new file, but an open one, started or stopped, refuses to
         // move to another.
         uint32_t id = 0;
         return After(o.Open(platform::FilePath(c.otherPath), id), o);
       },
       {"S_OK started", "S_OK started", "E_FAIL started", "E_FAIL stopped"}},
      {"Open(unwritable path)",
       [](CCoMsgLogger& o, const Cell& c) {
         // A failed first Open still attaches the object, to a log that is closed. The loop below
         // uses this to reach the "attached, closed" state.
         uint32_t id = 0;
         return After(o.Open(platform::FilePath(c.badPath), id), o);
       },
       {"E_FAIL closed", "E_FAIL closed", "E_FAIL started", "E_FAIL stopped"}},
      {"Close",
       [](CCoMsgLogger& o, const Cell&) { return After(o.Close(), o); },
       {"S_OK none", "S_OK none", "S_OK none", "S_OK none"}},
      {"IsLogOpen",
       [](CCoMsgLogger& o, const Cell&) {
         // 9 is neither flag value, so "E_FAIL 9" shows that a failed call left the out-parameter
         // alone.
         uint16_t flag = 9;
         HRESULT hr = o.IsLogOpen(flag);
         return Hr(hr) + " " + std::to_string(flag);
       },
       {"E_FAIL 9", "S_OK 0", "S_OK 1", "S_OK 1"}},
      {"StartLog",
       [](CCoMsgLogger& o, const Cell&) { return After(o.StartLog(), o); },
       {"E_FAIL none", "E_FAIL closed", "S_OK started", "S_OK started"}},
      {"StopLog",
       [](CCoMsgLogger& o, const Cell&) { return After(o.StopLog(), o); },
       {"E_FAIL none", "S_OK closed", "S_OK stopped", "S_OK stopped"}},
      {"IsLogStarted",
       [](CCoMsgLogger& o, const Cell&) {
         uint16_t flag = 9;
         HRESULT hr = o.IsLogStarted(flag);
         return Hr(hr) + " " + std::to_string(flag);
       },
       {"E_FAIL 9", "S_OK 0", "S_OK 1", "S_OK 0"}},
      {"Connect(its own log's id)",
       [](CCoMsgLogger& o, const Cell&) {
         // Without a log there is no own id to connect to, hence the skipped first cell. In the
         // other states connecting again is a success that changes nothing.
         uint32_t id = 0;
         o.GetLogId(id);
         return After(o.Connect(id), o);
       },
       {"-", "S_OK closed", "S_OK started", "S_OK stopped"}},
      {"Connect(another log's id)",
       [](CCoMsgLogger& o, const Cell& c) {
         // The id is read back because the result and state alone would not show which log the
         // object is on. Only an unattached object joins; an attached one keeps its own log.
         HRESULT hr = o.Connect(c.otherLogId);
         uint32_t id = 0;
         o.GetLogId(id);
         return Hr(hr) + " " + StateOf(o) + (id == c.otherLogId ? " joined" : "");
       },
       {"S_OK started joined", "E_FAIL closed", "E_FAIL started", "E_FAIL stopped"}},
      {"Connect(unknown id)",
       [](CCoMsgLogger& o, const Cell&) { return After(o.Connect(0xFFFFFFF0u), o); },
       {"E_FAIL none", "E_FAIL closed", "E_FAIL started", "E_FAIL stopped"}},
      {"Disconnect",
       [](CCoMsgLogger& o, const Cell&) { return After(o.Disconnect(), o); },
       {"S_OK none", "S_OK none", "S_OK none", "S_OK none"}},
      {"Reset",
       [](CCoMsgLogger& o, const Cell&) { return After(o.Reset(), o); },
       {"E_FAIL none", "E_FAIL closed", "S_OK started", "S_OK started"}},
      {"SetMaxLogFileSize_MB(0)",
       [](CCoMsgLogger& o, const Cell&) {
         // Reading the limit back shows that 0 was refused without changing the default of 1.
         // Unattached, both calls fail and mb keeps its 0.
         HRESULT hr = o.SetMaxLogFileSize_MB(0);
         uint32_t mb = 0;
         o.GetMaxLogFileSize_MB(mb);
         return Hr(hr) + " " + std::to_string(mb);
       },
       {"E_FAIL 0", "E_FAIL 1", "E_FAIL 1", "E_FAIL 1"}},
      {"SetMaxLogFileSize_MB(7)",
       [](CCoMsgLogger& o, const Cell&) {
         HRESULT hr = o.SetMaxLogFileSize_MB(7);
         uint32_t mb = 0;
         o.GetMaxLogFileSize_MB(mb);
         return Hr(hr) + " " + std::to_string(mb);
       },
       {"E_FAIL 0", "S_OK 7", "S_OK 7", "S_OK 7"}},
      {"GetMaxLogFileSize_MB",
       [](CCoMsgLogger& o, const Cell&) {
         uint32_t mb = 99;
         HRESULT hr = o.GetMaxLogFileSize_MB(mb);
         return Hr(hr) + " " + std::to_string(mb);
       },
       {"E_FAIL 99", "S_OK 1", "S_OK 1", "S_OK 1"}},
      {"GetLogFileName",
       [](CCoMsgLogger& o, const Cell& c) {
         // Unlike the flags, the name is cleared on failure: "junk" must not survive. A closed log
         // succeeds with an empty name.
         platform::FilePath name("junk");
         HRESULT hr = o.GetLogFileName(name);
         return Hr(hr) + " " + (name.Utf8() == c.path ? "its path" : "'" + name.Utf8() + "'");
       },
       {"E_FAIL ''", "S_OK ''", "S_OK its path", "S_OK its path"}},
      {"LogMessage(text)",
       [](CCoMsgLogger& o, const Cell& c) {
         HRESULT hr = o.LogMessage("text");
         return Hr(hr) + " " + std::to_string(CountHeaders(c.path));
       },
       {"E_FAIL 0", "E_FAIL 0", "S_OK 1", "E_FAIL 0"}},
      {"LogMessage(empty)",
       [](CCoMsgLogger& o, const Cell& c) {
         // An empty message is refused even by a started log, and the byte count shows that not
         // even a header was written.
         HRESULT hr = o.LogMessage("");
         return Hr(hr) + " " + std::to_string(CountHeaders(c.path)) + " bytes " +
                std::to_string(ReadFile(c.path).size());
       },
       {"E_FAIL 0 bytes 0", "E_FAIL 0 bytes 0", "E_FAIL 0 bytes 0", "E_FAIL 0 bytes 0"}},
      {"GetLogId",
       [](CCoMsgLogger& o, const Cell& c) {
         // Ids are not predictable enough to put in the table, so the value is reduced to zero,
         // the other log's id, or its own.
         uint32_t id = 0;
         HRESULT hr = o.GetLogId(id);
         return Hr(hr) + (id == 0 ? " 0" : id == c.otherLogId ? " other" : " its own");
       },
       {"E_FAIL 0", "S_OK its own", "S_OK its own", "S_OK its own"}},
  };

  int n = 0;
  for (const MethodRow& row : rows) {
    for (int s = 0; s < kStateCount; ++s) {
      if (std::string(row.expected[s]) == "-") continue;
      Cell cell;
      // Counts the cells that run, 20 rows by 4 states less the one skipped, so 79. Each gets its
      // own file names, and no cell sees a file or log left by another.
      const std::string tag = std::to_string(++n);
      cell.path = dirs.Path("cell" + tag + ".log");
      cell.otherPath = dirs.Path("other" + tag + ".log");
      cell.badPath = dirs.Path("missing/cell" + tag + ".log");
      // Must live until the row has run: a log goes with its last object, and otherLogId would
      // then name nothing.
      CCoMsgLogger other;
      ASSERT_EQ(other.Open(platform::FilePath(dirs.Path("foreign" + tag + ".log")), cell.otherLogId), S_OK);

      CCoMsgLogger object;
      uint32_t id = 0;
      if (s == kAttachedClosed) {
        ASSERT_EQ(object.Open(platform::FilePath(cell.badPath), id), E_FAIL);
      }
      if (s == kOpenStarted || s == kOpenStopped) {
        // Open also starts the log, so the stopped state needs the same Open followed by StopLog.
        ASSERT_EQ(object.Open(platform::FilePath(cell.path), id), S_OK);
      }
      if (s == kOpenStopped) {
        ASSERT_EQ(object.StopLog(), S_OK);
      }
      // Confirms the setup before the row runs, so a broken setup is not mistaken for a wrong
      // result of the method.
      ASSERT_EQ(StateOf(object), std::string(s == kUnattached       ? "none"
                                             : s == kAttachedClosed ? "closed"
                                             : s == kOpenStarted    ? "started"
                                                                    : "stopped"));

      EXPECT_EQ(row.run(object, cell), row.expected[s]) << row.call << " when " << kStateNames[s];
    }
  }
}

class MsgLoggerFiles : public ::testing::Test {
 protected:
  // Created anew for each test, and outlives the loggers declared in a test body, so their
  // directory is still there while they are destroyed.
  testsupport::TestDirs dirs;
};

TEST_F(MsgLoggerFiles, ObjectsShareALogByTheFileTheyName) {
  const std::string path = dirs.Path("log.txt");
  CCoMsgLogger a, b, c, d;
  uint32_t idA = 0, idB = 0, idD = 0;
  ASSERT_EQ(a.Open(platform::FilePath(path), idA), S_OK);
  ASSERT_EQ(a.LogMessage("first"), S_OK);

  // Another spelling of the same file joins the log and does not empty the file.
  std::filesystem::create_directory(dirs.Path("sub"));
  // The directory "sub" has to exist, since the system resolves "sub/.." only through a real
  // directory.
  ASSERT_EQ(b.Open(platform::FilePath(dirs.Root() + "/./sub/../log.txt"), idB), S_OK);
  EXPECT_EQ(idB, idA);
  ASSERT_EQ(b.LogMessage("second"), S_OK);
  ASSERT_EQ(c.Connect(idA), S_OK);
  ASSERT_EQ(c.LogMessage("third"), S_OK);
  const std::string text = ReadFile(path);
  // find returns npos, the largest value, for missing text, so a lost "first" or "second" fails
  // one of these two checks. A lost "third" is caught by the header count at the end.
  EXPECT_LT(text.find("first"), text.find("second"));
  EXPECT_LT(text.find("second"), text.find("third"));

  // File names differ by case here, so another case is another file and another log.
  ASSERT_EQ(d.Open(platform::FilePath(dirs.Path("LOG.TXT")), idD), S_OK);
  EXPECT_NE(idD, idA);
  EXPECT_EQ(CountHeaders(path), 3u);
}

// Open takes only a regular file: a link at the name (even one to an open log), a FIFO,
// a directory, a device and the kernel's files are refused at once and left untouched.
TEST_F(MsgLoggerFiles, OpensOnlyRegularFiles) {
  const std::string log = dirs.Path("open.log"), victim = dirs.Path("victim.txt");
  testsupport::WriteFile(victim, "keep");
  CCoMsgLogger owner;
  uint32_t id = 0;
  // Keeps a log open on the target of one of the links, so that a link cannot be used to join a
  // live log either.
  ASSERT_EQ(owner.Open(platform::FilePath(log), id), S_OK);
  ASSERT_EQ(owner.LogMessage("kept"), S_OK);
  std::filesystem::create_symlink(victim, dirs.Path("to-victim.log"));
  std::filesystem::create_symlink(log, dirs.Path("to-open.log"));
  ASSERT_EQ(::mkfifo(dirs.Path("fifo.log").c_str(), 0600), 0);
  for (const std::string& path :
       {dirs.Path("to-victim.log"), dirs.Path("to-open.log"), dirs.Path("fifo.log"), dirs.Root(),
        std::string("/dev/null"), std::string("/proc/self/mem"), std::string("relative.log")}) {
    SCOPED_TRACE(path);
    // A new object for each path, so that a refusal comes from the path and not from the state an
    // earlier attempt left.
    CCoMsgLogger other;
    uint32_t otherId = 0;
    // Opening a FIFO for writing normally waits for a reader, and there is none here. An Open that
    // waited would hang the test instead of failing it.
    EXPECT_EQ(other.Open(platform::FilePath(path), otherId), E_FAIL);
  }
  EXPECT_EQ(ReadFile(victim), "keep");
  EXPECT_NE(ReadFile(log).find("kept"), std::string::npos);

  // The log's own file is emptied when a log opens it, as before.
  CCoMsgLogger again;
  testsupport::WriteFile(dirs.Path("old.log"), "old text");
  // No log has this file yet, so opening it starts it empty, whereas joining a log that is already
  // open keeps its text.
  ASSERT_EQ(again.Open(platform::FilePath(dirs.Path("old.log")), id), S_OK);
  EXPECT_EQ(ReadFile(dirs.Path("old.log")), "");
}

TEST_F(MsgLoggerFiles, ObjectsShareALogById) {
  const std::string path = dirs.Path("shared.log");
  // On the heap so that the test can destroy it early, while b and c live on.
  auto a = std::make_unique<CCoMsgLogger>();
  CCoMsgLogger b;
  uint32_t id = 0;
  ASSERT_EQ(a->Open(platform::FilePath(path), id), S_OK);
  ASSERT_EQ(b.Connect(id), S_OK);
  platform::FilePath name;
  ASSERT_EQ(b.GetLogFileName(name), S_OK);
  EXPECT_EQ(name.Utf8(), path);
  // The limit belongs to the log and not to the object, so a sees what b sets.
  ASSERT_EQ(b.SetMaxLogFileSize_MB(3), S_OK);
  uint32_t mb = 0;
  ASSERT_EQ(a->GetMaxLogFileSize_MB(mb), S_OK);
  EXPECT_EQ(mb, 3u);
  ASSERT_EQ(a->LogMessage("from a"), S_OK);
  ASSERT_EQ(b.LogMessage("from b"), S_OK);
  EXPECT_EQ(CountHeaders(path), 2u);

  // Close on one object closes the shared file for the other, until a Reset.
  ASSERT_EQ(a->Close(), S_OK);
  // Close detached a, but b is still attached to the log whose file is now closed, which is why b
  // can Reset it.
  EXPECT_EQ(b.LogMessage("dropped"), E_FAIL);
  EXPECT_EQ(CountHeaders(path), 2u);
  ASSERT_EQ(b.Reset(), S_OK);
  ASSERT_EQ(b.LogMessage("after reset"), S_OK);
  EXPECT_EQ(ReadFile(path).find("from a"), std::string::npos) << "Reset starts the file empty";
  EXPECT_EQ(CountHeaders(path), 1u);

  // The last reference takes the log away: its id is gone, and its path makes a new log.
  ASSERT_EQ(a->Connect(id), S_OK);
  ASSERT_EQ(b.Disconnect(), S_OK);
  a.reset();
  CCoMsgLogger c;
  EXPECT_EQ(c.Connect(id), E_FAIL);
  EXPECT_EQ(StateOf(c), "none");
  uint32_t newId = 0;
  ASSERT_EQ(c.Open(platform::FilePath(path), newId), S_OK);
  EXPECT_NE(newId, id);
  // A new log on an existing file empties it, so "after reset" is gone.
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(MsgLoggerFiles, AFileOfAnotherLogIsNotTakenOver) {
  const std::string path = dirs.Path("busy.log");
  CCoMsgLogger a, b;
  uint32_t idA = 0, idB = 0;
  ASSERT_EQ(a.Open(platform::FilePath(dirs.Path("missing/x.log")), idA), E_FAIL);  // attached, closed
  ASSERT_EQ(b.Open(platform::FilePath(path), idB), S_OK);
  ASSERT_EQ(b.LogMessage("kept"), S_OK);
  // The closed log of a could take a free file, but this one is being written by b's log. Two logs
  // on one file would overwrite each other, so the call fails and must not empty the file on the
  // way.
  EXPECT_EQ(a.Open(platform::FilePath(path), idA), E_FAIL);
  EXPECT_NE(ReadFile(path).find("kept"), std::string::npos);
  EXPECT_EQ(b.LogMessage("still"), S_OK);
  // Unattached, the object joins the log that writes the file.
  ASSERT_EQ(a.Disconnect(), S_OK);
  ASSERT_EQ(a.Open(platform::FilePath(path), idA), S_OK);
  EXPECT_EQ(idA, idB);
  // "kept" and "still" make two headers, so joining did not empty the file.
  EXPECT_EQ(CountHeaders(path), 2u);
}

TEST_F(MsgLoggerFiles, FirstOpensAtOnceMakeOneLog) {
  constexpr int kThreads = 8;
  // The first Open of a path happens once, so each round needs a new file to repeat the race.
  for (int round = 0; round < 30; ++round) {
    const std::string path = dirs.Path("race" + std::to_string(round) + ".log");
    // Declared outside the threads so that the objects hold the log until all ids are compared. If
    // each thread dropped its object, a later one could make a second log with another id.
    CCoMsgLogger objects[kThreads];
    uint32_t ids[kThreads] = {};
    HRESULT results[kThreads] = {};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // t is captured by value because the loop goes on changing it. Each thread writes only its
      // own slot of results and ids, and they are read after the joins, so no lock is needed.
      threads.emplace_back([&, t] {
        while (!go) std::this_thread::yield();
        results[t] = objects[t].Open(platform::FilePath(path), ids[t]);
      });
    }
    // Releases the waiting threads together. Without it the first thread could finish its Open
    // before the last one is created.
    go = true;
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
      ASSERT_EQ(results[t], S_OK) << "round " << round;
      ASSERT_EQ(ids[t], ids[0]) << "round " << round;
    }
  }
}

TEST_F(MsgLoggerFiles, RelativePathIsRefused) {
  CCoMsgLogger o;
  uint32_t id = 0;
  EXPECT_EQ(o.Open(platform::FilePath("relative.log"), id), E_FAIL);
  // Like any failed first Open, the refusal leaves the object attached to a closed log.
  EXPECT_EQ(StateOf(o), "closed");
}

// A file that cannot grow (a file-size limit, in a child process) stands for a full disk.
TEST_F(MsgLoggerFiles, AMessageThatCannotBeWrittenFails) {
  const std::string path = dirs.Path("full.log");
  // The limit applies to the whole process and, once the hard limit is lowered, an ordinary
  // process cannot raise it again. The child takes it so that the other tests can still write.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Opening an empty file fits under 16 bytes, but a record does not: the thread id and " -
    // Time: " alone take 8 + 9 = 17. With SIGXFSZ ignored, the write returns an error instead of
    // the signal ending the child.
    struct rlimit limit {
      16, 16
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    CCoMsgLogger o;
    uint32_t id = 0;
    // Exit code 2 means the setup failed, 1 that the lost message was reported as written, 0 that
    // it failed as expected. _exit leaves without running the exit handlers and flushing the
    // buffers copied from the parent.
    if (o.Open(platform::FilePath(path), id) != S_OK) ::_exit(2);
    ::_exit(o.LogMessage("lost") == E_FAIL ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(MsgLoggerFiles, MessageLayout) {
  platform::VirtualClock clock(platform::LocalTime{2026, 3, 7, 14, 5, 9, 7, 6});
  platform::ScopedClock scoped(clock);
  char header[64];
  // The thread id fits because the messages are logged from this same thread. The date has the
  // month first, and the milliseconds have at least two digits, so 7 is written as "07".
  std::snprintf(header, sizeof header, "%08X - Time: 03/07/2026 14:05:09:07\r\n", CurrentThreadId());
  struct Case {
    std::string message;
    std::string written;
  } cases[] = {
      {"abc\n", "abc\r\n\r\n"},                    // ends with a line end: one more
      {"abc", "abc\r\n\r\n"},                      // no line end: two
      {"100% %s %d %n", "100% %s %d %n\r\n\r\n"},  // per-cent signs are text
      {"one\ntwo", "one\r\ntwo\r\n\r\n"},
      {"dos\r\n", "dos\r\n\r\n"},      // a CR LF in the message stays one line end
      {"caf\351", "caf\351\r\n\r\n"},  // Windows-1252 bytes unchanged
  };
  for (const Case& c : cases) {
    // One path serves all cases: the object of the previous case is gone and its log with it, so
    // Open starts the file empty and it holds exactly one record.
    const std::string path = dirs.Path("layout.log");
    CCoMsgLogger o;
    uint32_t id = 0;
    ASSERT_EQ(o.Open(platform::FilePath(path), id), S_OK);
    ASSERT_EQ(o.LogMessage(c.message), S_OK);
    EXPECT_TRUE(testsupport::SameBytes(header + c.written, ReadFile(path))) << c.message;
  }
  clock.Advance(123);
  CCoMsgLogger o;
  uint32_t id = 0;
  ASSERT_EQ(o.Open(platform::FilePath(dirs.Path("ms.log")), id), S_OK);
  ASSERT_EQ(o.LogMessage("x"), S_OK);
  // 7 + 123 = 130 milliseconds, showing that three digits are written in full.
  EXPECT_NE(ReadFile(dirs.Path("ms.log")).find("14:05:09:130\r\n"), std::string::npos);
}

TEST_F(MsgLoggerFiles, SizeLimitEmptiesTheFileAfterTheMessageThatPassesIt) {
  const std::string path = dirs.Path("limit.log");
  CCoMsgLogger o;
  uint32_t id = 0;
  ASSERT_EQ(o.Open(platform::FilePath(path), id), S_OK);
  ASSERT_EQ(o.SetMaxLogFileSize_MB(1), S_OK);
  const std::string message(100000, 'm');  // counts 100,002 bytes with its two line ends
  // Ten messages count 1,000,020 bytes, which is still within the limit, so all ten headers
  // remain.
  for (int i = 1; i <= 10; ++i) ASSERT_EQ(o.LogMessage(message), S_OK);
  EXPECT_EQ(CountHeaders(path), 10u);
  // The message that passes the limit is reported as logged, yet it goes with the rest when the
  // file is emptied after it.
  ASSERT_EQ(o.LogMessage(message), S_OK);  // 1,100,022 bytes: past 1 MB
  EXPECT_EQ(ReadFile(path), "");
  ASSERT_EQ(o.LogMessage(message), S_OK);
  // The count starts again from zero with the emptied file; otherwise this message would pass the
  // limit as well.
  EXPECT_EQ(CountHeaders(path), 1u);
  EXPECT_NE(ReadFile(path).find(message + "\r\n\r\n"), std::string::npos);

  // Exactly the limit is not past it; headers are not counted.
  ASSERT_EQ(o.Reset(), S_OK);
  // The two added line ends bring the count to exactly kBytesPerMB. This also needs Reset to clear
  // the count, as the message before it had already used 100,002 bytes.
  ASSERT_EQ(o.LogMessage(std::string(CSharedLogFile::kBytesPerMB - 2, 'e')), S_OK);
  EXPECT_EQ(CountHeaders(path), 1u);
  ASSERT_EQ(o.LogMessage("x\n"), S_OK);
  EXPECT_EQ(ReadFile(path), "");

  // A raised limit lets the file grow further.
  ASSERT_EQ(o.SetMaxLogFileSize_MB(2), S_OK);
  // 15 messages count 1,500,030 bytes, past the old limit and below the new one.
  for (int i = 1; i <= 15; ++i) ASSERT_EQ(o.LogMessage(message), S_OK);
  EXPECT_EQ(CountHeaders(path), 15u);
}

// Threads write through several objects into one log while others join and leave it;
// every header must be followed by the message of the thread it names.
TEST_F(MsgLoggerFiles, ConcurrentWritersNeverInterleave) {
  const std::string path = dirs.Path("threads.log");
  // Threads t and t + 4 write through the same object, so the test covers both threads sharing one
  // object and objects sharing one log.
  constexpr int kThreads = 8, kMessages = 1000, kObjects = 4;
  CCoMsgLogger objects[kObjects];
  uint32_t id = 0;
  ASSERT_EQ(objects[0].Open(platform::FilePath(path), id), S_OK);
  // Raised well above what 8,000 short messages count, because an emptied file would lose records
  // that the checks below expect.
  ASSERT_EQ(objects[0].SetMaxLogFileSize_MB(64), S_OK);
  for (int i = 1; i < kObjects; ++i) ASSERT_EQ(objects[i].Connect(id), S_OK);

  uint32_t tids[kThreads] = {};
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      tids[t] = CurrentThreadId();
      for (int i = 0; i < kMessages; ++i) {
        // The run of x grows from 0 to 49 and starts again, so records differ in length and a
        // misplaced write would not line up with its neighbours.
        std::string msg = "T" + std::to_string(t) + " M" + std::to_string(i) + " " + std::string(i % 50, 'x');
        // A message with its own line end gets one more and the others get two, so both kinds end
        // alike and one pattern fits them all.
        if (i % 3 == 0) msg += "\n";
        if (objects[t % kObjects].LogMessage(msg) != S_OK) ++failures;
      }
    });
  }
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kMessages; ++i) {
        CCoMsgLogger joiner;
        uint32_t joined = 0;
        // Odd rounds join by id, even ones by path, and the joiner leaves at the end of the round.
        // The log survives because the objects array holds it, so an Open here must join and never
        // empty the file.
        if (i % 2 ? joiner.Connect(id) != S_OK : joiner.Open(platform::FilePath(path), joined) != S_OK) ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  ASSERT_EQ(failures.load(), 0);

  const std::string text = ReadFile(path);
  // The single digit after T is enough for the 8 threads. The milliseconds may have two or three
  // digits, as the record layout allows.
  const std::regex record(R"(([0-9A-F]{8}) - Time: \d\d/\d\d/\d{4} \d\d:\d\d:\d\d:\d{2,3}\r\nT(\d) M(\d+) x*\r\n\r\n)");
  std::map<uint32_t, int> threadOf;
  for (int t = 0; t < kThreads; ++t) threadOf[tids[t]] = t;
  int next[kThreads] = {};
  size_t at = 0, count = 0;
  std::smatch m;
  while (at < text.size()) {
    // match_continuous ties the match to the current position. Without it the search would skip
    // over damaged bytes to the next good record and hide them.
    ASSERT_TRUE(
        std::regex_search(text.cbegin() + long(at), text.cend(), m, record, std::regex_constants::match_continuous))
        << "bad record at byte " << at << ": " << testsupport::HexDump(text, at, 96);
    const uint32_t tid = uint32_t(std::stoul(m[1].str(), nullptr, 16));
    const int t = std::stoi(m[2].str());
    ASSERT_EQ(threadOf.at(tid), t) << "header of one thread over another's message";
    // Each thread's numbers must run 0, 1, 2 and so on, so a lost, repeated or reordered message
    // fails here. Messages of different threads may mix freely.
    ASSERT_EQ(std::stoi(m[3].str()), next[t]++) << "thread " << t << " out of order";
    at += size_t(m.length(0));
    ++count;
  }
  // Catches records missing from the end of a thread's run, which the order check cannot see: 8
  // threads by 1,000 messages make 8,000.
  EXPECT_EQ(count, size_t(kThreads * kMessages));
}

}  // namespace
}  // namespace scrivon
