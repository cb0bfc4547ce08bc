// Identification of the instrument and its password security, against scripted
// instruments on a direct link in virtual time.
#include "LinkFixture.h"
#include "fluvian/link/Identify.h"
#include "fluvian/link/SecuritySession.h"
#include "fluvian/shell/ErrorCodes.h"
#include "platform/system/Settings.h"

using namespace linktest;

namespace {

// Builds the "?WHO" answer: a line of comma-separated fields with the model first and the status
// flags second, then "DONE" to end the reply. The fields after the status are filler for these
// tests. A model text must not hold a comma itself, or the status would move one field on.
std::string WhoReply(const std::string& model, const std::string& status = "000000000") {
  std::string first = model + "," + status + ",05/20/26,10:15,123,North weir";
  return Lines({first.c_str(), "DONE"});
}

using Identification = LinkFixture;

TEST_F(Identification, EveryModelByItsNameInTheModelField) {
  struct Case {
    const char* model;
    LoggerType type;
  };
  // The name may stand anywhere in the field, as in "MODEL Q6A". The last three rows fix which
  // type wins when two names are present: Q9A over Q6A, Q1D over Q1A, Q2A over Q2B.
  const Case cases[] = {
      {"Q1A FLOW METER", LOGGER_Q1A},
      {"Q1D", LOGGER_Q1D},
      {"Q2A SAMPLER", LOGGER_Q2A},
      {"Q2B", LOGGER_Q2B},
      {"Q3A", LOGGER_Q3A},
      {"Q4A", LOGGER_Q4A},
      {"Q5A", LOGGER_Q5A},
      {"MODEL Q6A", LOGGER_Q6A},
      {"Q9A", LOGGER_Q9A},
      {"Q6A/Q9A", LOGGER_Q9A},
      {"Q1A+Q1D", LOGGER_Q1D},
      {"Q2B Q2A", LOGGER_Q2A},
  };
  OpenDirect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    Answer([&c](const std::string& cmd) { return cmd == "?WHO" ? WhoReply(c.model) : std::string(); });
    LoggerType type = -1;
    EXPECT_EQ(0, IdentifyLogger(type));
    EXPECT_EQ(c.type, type);
  }
}

TEST_F(Identification, UnknownModelIsAskedOncePerAllowedAttempt) {
  struct Case {
    uint32_t setting;
    int asked;
  };
  OpenDirect();
  Answer([](const std::string& cmd) { return cmd == "?WHO" ? WhoReply("XR7") : std::string(); });
  for (Case c : {Case{0, 1}, Case{3, 4}}) {
    SCOPED_TRACE(c.setting);
    ProgramSettings.numMsgRetry = c.setting;
    peer.lines.clear();
    // Starts at a value that is neither the expected 0 nor left alone by accident: a failed
    // identification has to overwrite what the caller held.
    LoggerType type = 5;
    EXPECT_EQ(RC_UNKNOWN_LOGGER, IdentifyLogger(type));
    EXPECT_EQ(0, type);
    // The setting counts repeats after the first question, so 0 asks once and 3 asks four times.
    EXPECT_EQ(c.asked, peer.Count("?WHO"));
  }
}

TEST_F(Identification, FailedWhoIsNotRepeatedBeyondTheCommandLayer) {
  OpenDirect();
  LoggerType type;
  EXPECT_EQ(RC_NO_RESPONSE, IdentifyLogger(type));
  EXPECT_EQ(3, peer.Count("?WHO"));  // the command layer's own attempts only
  // The line names a known model but has no comma, so no model field can be cut out of it and the
  // name is not recognised.
  Answer([](const std::string&) { return Lines({"Q6A", "DONE"}); });
  EXPECT_EQ(RC_FIELD_NOT_FOUND, IdentifyLogger(type));
  ClosePort();
  EXPECT_EQ(RC_COM_PORT_ERROR, IdentifyLogger(type));
}

TEST_F(Identification, DataTransferUnits) {
  struct Case {
    const char* model;
    int pdx1;
    int pdx2;
  };
  // For both functions 0 means the unit was found and 3 that something else answered; a bare "PDX"
  // matches neither. Further down, 2 stands for silence and 1 for a closed port.
  const Case cases[] = {{"PDX1 V3", 0, 3}, {"PDX2", 3, 0}, {"Q6A", 3, 3}, {"PDX", 3, 3}};
  OpenDirect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    peer.lines.clear();
    Answer([&c](const std::string&) { return WhoReply(c.model); });
    EXPECT_EQ(c.pdx1, IdentifyPdxI());
    EXPECT_EQ(c.pdx2, IdentifyPdxII());
    // The two units are asked with different commands, so the order of the calls above shows in
    // the list.
    EXPECT_EQ((std::vector<std::string>{"?WHO", "?FAWHO"}), peer.lines);
  }
  Answer([](const std::string&) { return std::string(); });
  ProgramSettings.numMsgRetry = 1;
  EXPECT_EQ(2, IdentifyPdxI());
  EXPECT_EQ(2, IdentifyPdxII());
  ClosePort();
  EXPECT_EQ(1, IdentifyPdxI());
  EXPECT_EQ(1, IdentifyPdxII());
}

// An instrument with password security: it answers "?WHO" with its status flags, hands
// out its password in transfer form, and keeps its flag and password as told.
class SecuredInstrument : public LinkFixture {
 protected:
  SecuredInstrument() {
    Answer([this](const std::string& cmd) { return Reply(cmd); });
  }

  std::string Reply(const std::string& cmd) {
    // Without a status set by the test, nine zeros are followed by the security flag as the tenth
    // character: a secured instrument sends "0000000001".
    if (cmd == "?WHO") return WhoReply("Q6A", status.empty() ? std::string(9, '0') + (secured ? "1" : "0") : status);
    if (cmd == "?GETPW") {
      if (getpwSilentOnce) {
        // Cleared before the empty answer goes back, so the command layer's retry of the same
        // command gets the password.
        getpwSilentOnce = false;
        return "";
      }
      return Lines({("PASSWORD," + (getpwField.empty() ? sent : getpwField)).c_str(), "DONE"});
    }
    if (cmd.rfind("?SECURE=", 0) == 0) {
      secureCommands.push_back(cmd);
      // The flag is the last character of the command, "0" in "?SECURE=73516248,0". The instrument
      // then takes on the flag it answers, which under flagAnswer may differ from the one asked
      // for. The password in the command is not compared.
      std::string flag = flagAnswer.empty() ? cmd.substr(cmd.size() - 1) : flagAnswer;
      secured = flag == "1";
      return Lines({("SECURE," + flag).c_str(), "DONE"});
    }
    if (cmd.rfind("?SETPW=", 0) == 0) {
      // Keeps the text after the seven characters of "?SETPW=" in the form that "?GETPW" will hand
      // out. When told to ignore it, the instrument still answers "DONE", so the refusal shows
      // only when the password is read back.
      if (!ignoreSetPassword) sent = transferForm ? Transfer(cmd.substr(7)) : cmd.substr(7);
      return Lines({"DONE"});
    }
    return "";
  }

  // The instrument's side of the transfer form under the settings below.
  static std::string Transfer(const std::string& plain) {
    // permutation 76543210, offsets 1..8: received[7 - i] = plain[i] + (i + 1)
    std::string received(8, ' ');
    // The exact inverse of the decoding under these settings. For "73516248", '7' + 1 = '8' goes
    // to the last place and '8' + 8 = '@' to the first, giving "@;8;5858"; decoding takes
    // received[7] - 1 and is back at '7'.
    for (int i = 0; i < 8; ++i) received[size_t(7 - i)] = char(plain[size_t(i)] + i + 1);
    return received;
  }

  // Changes the settings and the handling of later "?SETPW" commands, but not the password already
  // in `sent`: a test that starts in transfer form must also store Transfer(plain) there.
  void UseTransferForm() {
    transferForm = true;
    platform::SettingsStore::WriteString(kSecurityKey, kPasswordPermutationValue, "76543210");
    platform::SettingsStore::WriteString(kSecurityKey, kPasswordOffsetsValue, "1,2,3,4,5,6,7,8");
  }

  std::string plain = "73516248";
  // Must stay declared after `plain`, since members are initialised in order of declaration and
  // this one copies it.
  std::string sent = plain;  // the password as the instrument sends it
  std::string status;
  std::string getpwField;
  std::string flagAnswer;
  bool secured = true;
  bool getpwSilentOnce = false;
  bool ignoreSetPassword = false;
  bool transferForm = false;
  std::vector<std::string> secureCommands;
};

TEST_F(SecuredInstrument, StateFromTheStatusField) {
  struct Case {
    const char* status;
    int state;
  };
  // Nine flags already count as an instrument with security, switched off; eight mean it has none.
  // With ten or more, the tenth decides.
  const Case cases[] = {
      {"000000000", SECURITY_UNSECURED},  {"00000000", SECURITY_NOT_SUPPORTED},
      {"0000000000", SECURITY_UNSECURED}, {"         1", SECURITY_SECURED},  // blanks read as '0'
      {"00000000012", SECURITY_SECURED},                                     // only the tenth flag counts
  };
  OpenDirect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    status = c.status;
    SecuritySession session;
    int state = 0;
    EXPECT_EQ(0, session.GetState(state));
    EXPECT_EQ(c.state, state);
    EXPECT_EQ(0, SecurityLastResult);
    // The password is fetched along with the state only for a secured instrument; otherwise it
    // stays empty.
    EXPECT_EQ(c.state == SECURITY_SECURED ? plain : "", session.Password());
  }
}

TEST_F(SecuredInstrument, PasswordIsDecodedWithTheTransferFormSettings) {
  UseTransferForm();
  sent = Transfer(plain);
  ASSERT_NE(plain, sent);
  OpenDirect();
  SecuritySession session;
  EXPECT_EQ(0, session.GetPassword());
  EXPECT_EQ(plain, session.Password());
  EXPECT_EQ(sent, session.ReceivedPassword());
  EXPECT_EQ(plain, SecuritySession::DecodePassword(sent));
}

TEST_F(SecuredInstrument, TransferFormSettingsOutsideTheirFormReadAsShipped) {
  using Eight = std::array<int, 8>;
  const Eight identity{0, 1, 2, 3, 4, 5, 6, 7};
  const Eight reversed{7, 6, 5, 4, 3, 2, 1, 0};
  const Eight zeros{};
  struct Case {
    const char* permutation;
    const char* offsets;
    Eight wantPermutation;
    Eight wantOffsets;
  };
  // The permutation is accepted with or without commas, and the offsets are accepted at -32 and 32
  // but not at 33. One bad entry drops the whole list: "1,,3,4,5,6,7,8" gives eight zeros, not the
  // seven readable amounts.
  const Case cases[] = {
      {"76543210", "1,2,3,4,5,6,7,8", reversed, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"7,6,5,4,3,2,1,0", "-32,0,0,0,0,0,0,32", reversed, {-32, 0, 0, 0, 0, 0, 0, 32}},
      {"01234566", "0,0,0,0,0,0,0,33", identity, zeros},  // a repeated position; an amount too large
      {"0123456", "1,2,3", identity, zeros},
      {"01234568", "1,2,3,4,5,6,7,8,9", identity, zeros},
      {"", "1,,3,4,5,6,7,8", identity, zeros},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.permutation);
    platform::SettingsStore::WriteString(kSecurityKey, kPasswordPermutationValue, c.permutation);
    platform::SettingsStore::WriteString(kSecurityKey, kPasswordOffsetsValue, c.offsets);
    PasswordTransform t = LoadPasswordTransform();
    EXPECT_EQ(c.wantPermutation, t.permutation);
    EXPECT_EQ(c.wantOffsets, t.offsets);
  }
}

TEST_F(SecuredInstrument, MalformedRepliesGive59) {
  OpenDirect();
  {
    // A seven-character password: the query fails and the state stays as it was.
    getpwField = "1234567";
    SecuritySession session;
    EXPECT_EQ(RC_SECURITY_REPLY_ERROR, session.QueryState());
    EXPECT_EQ(SECURITY_UNKNOWN, session.State());
    EXPECT_EQ(RC_SECURITY_REPLY_ERROR, SecurityLastResult);
    getpwField.clear();
  }
  {
    // Securing answered with the flag 0.
    flagAnswer = "0";
    SecuritySession session;
    EXPECT_EQ(RC_SECURITY_REPLY_ERROR, session.SetSecure(true));
    flagAnswer = "1";
    EXPECT_EQ(0, session.SetSecure(true));
    // This session was never asked for the password, so SetSecure has to fetch it itself before it
    // can put it in front of the flag.
    EXPECT_EQ("?SECURE=" + plain + ",1", secureCommands.back());
    flagAnswer.clear();
  }
  {
    // An instrument that ignores the new password.
    ignoreSetPassword = true;
    SecuritySession session;
    // The command itself is answered with "DONE"; the error comes from reading back the old
    // password, 73516248.
    EXPECT_EQ(RC_SECURITY_REPLY_ERROR, session.SetPassword("11112222"));
    ignoreSetPassword = false;
    EXPECT_EQ(0, session.SetPassword("11112222"));
    EXPECT_EQ("11112222", session.Password());
  }
}

TEST_F(SecuredInstrument, PasswordFieldWithoutACommaIsTheWholeLine) {
  OpenDirect();
  Answer([](const std::string&) { return Lines({"24681357", "DONE"}); });
  SecuritySession session;
  EXPECT_EQ(0, session.GetPassword());
  EXPECT_EQ("24681357", session.Password());
}

TEST_F(SecuredInstrument, NewPasswordMustBeEightDigits) {
  OpenDirect();
  SecuritySession session;
  // The last entry has the right length of eight, but its line break would end the command early
  // on the wire.
  for (const char* bad : {"1234567", "123456789", "1234567a", "1234\r\n78"}) {
    EXPECT_EQ(RC_PASSWORD_LENGTH_ERROR, session.SetPassword(bad)) << bad;
  }
  EXPECT_EQ(0, peer.Count("?SETPW"));
}

TEST_F(SecuredInstrument, SecurityComesBackOnOnEveryWayOut) {
  OpenDirect();
  std::vector<int> reported;
  {
    SecuritySession session;
    // Declared after the session so that it is destroyed first: its destructor still needs the
    // session to switch security on.
    SecurityOffScope scope(session, [&](int code) { reported.push_back(code); });
    ASSERT_EQ(0, scope.SwitchOff());
    EXPECT_FALSE(secured);
    // The work is cancelled with Esc and left early.
    ui.escWhen = [] { return true; };
    EXPECT_EQ(RC_USER_ABORT, CurrentLink()->SendCommand("?SAMP", 30000, "DONE", false));
  }
  EXPECT_TRUE(secured);
  EXPECT_TRUE(reported.empty());
  // One command switched security off and one switched it on; the cancelled "?SAMP" added none.
  ASSERT_EQ(2u, secureCommands.size());
  EXPECT_EQ("?SECURE=" + plain + ",1", secureCommands.back());

  // A restore that fails is reported.
  {
    SecuritySession session;
    SecurityOffScope scope(session, [&](int code) { reported.push_back(code); });
    // The result is left unchecked because the scope counts the instrument as unsecured whatever
    // the answer, so the destructor will try to restore in either case.
    scope.SwitchOff();
    ClosePort();
  }
  // The destructor cannot return a code, so the closed port reaches the caller through the report
  // function, and exactly once.
  EXPECT_EQ((std::vector<int>{RC_COM_PORT_ERROR}), reported);
}

// The password is kept only in guarded memory: the reply it came in is wiped, and the
// session's copies are unreadable between uses and left out of core images.
TEST_F(SecuredInstrument, PasswordsAreKeptOnlyInGuardedMemory) {
  UseTransferForm();
  sent = Transfer(plain);
  OpenDirect();
  SecuritySession session;
  ASSERT_EQ(0, session.GetPassword());
  EXPECT_EQ(std::string::npos, CurrentLink()->ReplyText().find(sent));
  for (const platform::GuardedSecret* secret : {&session.Password(), &session.ReceivedPassword()}) {
    // The text is readable only while Use runs. Just its address is carried out, to look up the
    // memory mapping afterwards; reading through it there would fault.
    const void* at = secret->Use([](std::string_view p) { return static_cast<const void*>(p.data()); });
    const testsupport::MemoryMapping m = testsupport::MappingOf(at);
    EXPECT_EQ(m.permissions.substr(0, 3), "---");
    EXPECT_TRUE(m.leftOutOfCore);
  }
  // Switching security needs the password as well, so the reply text is checked again after this
  // second path.
  EXPECT_EQ(0, session.SetSecure(false));
  EXPECT_EQ(std::string::npos, CurrentLink()->ReplyText().find(sent));
}

TEST_F(SecuredInstrument, NoPasswordReachesTheIoLog) {
  UseTransferForm();
  sent = Transfer(plain);
  ProgramSettings.ioLogEnabled = 1;
  IoLogResetRun();
  OpenDirect();
  const std::string newPlain = "99887766";
  {
    SecuritySession session;
    // The first "?GETPW" goes unanswered: the retry carries the password too.
    getpwSilentOnce = true;
    // The state query takes in "?GETPW" too, which makes the unanswered first attempt and its
    // retry part of the log.
    EXPECT_EQ(0, session.QueryState());
    EXPECT_EQ(SECURITY_SECURED, session.State());
    SecurityOffScope scope(session);
    EXPECT_EQ(0, scope.SwitchOff());
    EXPECT_EQ(0, scope.Restore());
    EXPECT_EQ(0, session.SetPassword(newPlain));
  }
  ClosePort();
  std::string log = testsupport::ReadFile(IoLogPathIn(platform::FilePath(dirs.Home())).Utf8());
  // Asserted first because the searches for secrets below would also pass on an empty log. The
  // masked command proves that password traffic was logged with the password replaced.
  ASSERT_NE(std::string::npos, log.find("Sent Command: \"?SECURE=********,0<LF><CR>\""));
  EXPECT_NE(std::string::npos, log.find("Retry Attempt: 1"));
  // Both passwords are searched for in plain and in transfer form, since replies carry the one and
  // commands the other.
  for (const std::string& secret : {plain, Transfer(plain), newPlain, Transfer(newPlain)})
    EXPECT_EQ(std::string::npos, log.find(secret)) << secret;
}

}  // namespace
