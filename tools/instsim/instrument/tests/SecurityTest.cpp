/*
 * Checks the password side of the simulated instrument: locking and unlocking, reading and
 * changing the password, and faulty replies. The tests that build a model send it command text
 * through Ask and, where it matters, also look at the model's own state, because a reply can be
 * wrong while the state is right. Decode works out the password's travelling form separately from
 * PasswordTransferForm, so the two check each other.
 */
#include <gtest/gtest.h>

#include "fluvian/link/ReplyDecoders.h"
#include "platform/system/Settings.h"
#include "tools/instsim/instrument/InstrumentModel.h"
#include "tools/instsim/instrument/PasswordTransferForm.h"
#include "tools/instsim/instrument/tests/SimTestSupport.h"

using namespace instsim;
using namespace simtest;

namespace {

class Security : public SimTest {};

// The status flags as the program reads them.
std::string Flags(InstrumentModel& model) {
  ReplyBuffer buf;
  EXPECT_EQ(ParseWhoField(buf, WHO_STATUS, Ask(model, "?WHO")), 0);
  return buf.Text();
}

// The last comma field of the first reply line.
std::string LastField(const std::string& reply) {
  // Cutting at the line feed keeps the closing DONE line out: "SECURE,0" followed by DONE gives
  // "0". A line without a comma comes back whole.
  const std::string first = reply.substr(0, reply.find('\n'));
  const size_t comma = first.rfind(',');
  return comma == std::string::npos ? first : first.substr(comma + 1);
}

// The program's decoding: plain[i] = sent[P[i]] - D[i].
std::string Decode(const std::string& sent, const std::array<int, 8>& p, const std::array<int, 8>& d) {
  // Reads sent[0] to sent[7] unchecked, so the caller must first make sure of eight characters.
  std::string plain(8, ' ');
  for (int i = 0; i < 8; ++i) plain[i] = static_cast<char>(sent[p[i]] - d[i]);
  return plain;
}

}  // namespace

TEST_F(Security, StatusFlagsFollowTheSecurityState) {
  InstrumentOptions o = Options(Model::kQ4A);
  o.secured = true;
  InstrumentModel model(o);
  EXPECT_EQ(Flags(model), "0000000001");
  EXPECT_EQ(LastField(Ask(model, "?SECURE=12345678,0")), "0");
  EXPECT_FALSE(model.Secured());
  EXPECT_EQ(Flags(model), "0000000000");
  // A model without password security shows fewer than nine flags and knows no password.
  InstrumentModel sampler(Options(Model::kQ1A));
  EXPECT_EQ(Flags(sampler), "00000000");
  EXPECT_EQ(Ask(sampler, "?GETPW"), "INVALID\n\rDONE\n\r");
}

TEST_F(Security, SecuredInstrumentAnswersOnlyIdentityAndSecurity) {
  InstrumentOptions o = Options(Model::kQ6A);
  o.secured = true;
  InstrumentModel model(o);
  for (const char* command : {"?FADATC=4", "?CURR", "?RPALL", "?RP002=00000003"})
    EXPECT_EQ(Ask(model, command), "SECURED\n\rDONE\n\r") << command;
  // A refusal must also stop the command's effect, so the state is read after the refused
  // ?RP002=00000003.
  EXPECT_EQ(model.LoggerState(), 2);
  EXPECT_NE(Ask(model, "?FAWHO").find("NORTH CREEK"), std::string::npos);
  // A wrong password leaves it secured and says so.
  EXPECT_EQ(Ask(model, "?SECURE=87654321,0"), "SECURE,1\n\rDONE\n\r");
  // The number in the reply is the resulting state, not an error code: 1 after the wrong password
  // above, 0 once unlocked, and 1 again when the right password locks it below.
  EXPECT_EQ(Ask(model, "?SECURE=12345678,0"), "SECURE,0\n\rDONE\n\r");
  EXPECT_EQ(Ask(model, "?CURR").rfind("CURR:", 0), 0u);
  EXPECT_EQ(Ask(model, "?SECURE=12345678,1"), "SECURE,1\n\rDONE\n\r");
  EXPECT_TRUE(model.Secured());
  EXPECT_EQ(Ask(model, "?SECURE=12345678"), "INVALID\n\rDONE\n\r");
}

TEST_F(Security, PasswordTravelsInTheTransferFormOfTheSettings) {
  // Shipped values: the identity and zeros.
  {
    InstrumentModel model(Options(Model::kQ6A));
    EXPECT_EQ(LastField(Ask(model, "?GETPW")), "12345678");
  }
  // With these values the '1' travels in place 3 as '2', and the '2' in place 0 as '4'. Amounts
  // add to the character code without wrapping at 9: the final '8' plus 3 travels as ';'.
  const std::array<int, 8> p{3, 0, 7, 1, 6, 2, 5, 4}, d{1, 2, 3, 0, 4, 1, 2, 3};
  ASSERT_TRUE(platform::SettingsStore::WriteString(kSecurityKey, kPermutationValue, "3,0,7,1,6,2,5,4"));
  ASSERT_TRUE(platform::SettingsStore::WriteString(kSecurityKey, kAmountsValue, "1,2,3,0,4,1,2,3"));
  InstrumentModel model(Options(Model::kQ6A));
  const std::string sent = LastField(Ask(model, "?GETPW"));
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_NE(sent, "12345678");
  EXPECT_EQ(Decode(sent, p, d), "12345678");
  EXPECT_EQ(PasswordTransferForm::FromSettings().Decode(sent), "12345678");

  // A new password reads back through the same form.
  EXPECT_EQ(Ask(model, "?SETPW=24681357"), "SETPW\n\rDONE\n\r");
  // The settings still hold the same p and d, so only the password differs from the first reading.
  EXPECT_EQ(Decode(LastField(Ask(model, "?GETPW")), p, d), "24681357");
  EXPECT_EQ(Ask(model, "?SETPW=123"), "INVALID\n\rDONE\n\r");
  EXPECT_EQ(model.Password(), "24681357");
}

TEST_F(Security, MalformedTransferSettingsReadAsShipped) {
  // In turn: seven entries, a repeated 6, an 8 beyond the last place, a letter, and nothing at
  // all. A repeated place would lose one character of the password, so each must read as the
  // identity.
  const char* permutations[] = {"0,1,2,3,4,5,6", "0,1,2,3,4,5,6,6", "0,1,2,3,4,5,6,8", "a,1,2,3,4,5,6,7", ""};
  for (const char* text : permutations) {
    ASSERT_TRUE(platform::SettingsStore::WriteString(kSecurityKey, kPermutationValue, text));
    ASSERT_TRUE(platform::SettingsStore::WriteString(kSecurityKey, kAmountsValue, "0,0,0,0,0,0,0,x"));
    const PasswordTransferForm form = PasswordTransferForm::FromSettings();
    EXPECT_EQ(form.permutation, (std::array<int, 8>{0, 1, 2, 3, 4, 5, 6, 7})) << text;
    EXPECT_EQ(form.amounts, (std::array<int, 8>{})) << text;
  }
}

TEST_F(Security, PasswordFaults) {
  struct Case {
    PasswordFault fault;
    const char* command;
    const char* expected;
  } cases[] = {
      {PasswordFault::kShortField, "?GETPW", "GETPW,1234567\n\rDONE\n\r"},
      {PasswordFault::kWrongPassword, "?GETPW", "GETPW,23456789\n\rDONE\n\r"},
      {PasswordFault::kIgnoreSetPassword, "?SETPW=11112222", "SETPW\n\rDONE\n\r"},
      {PasswordFault::kWrongSecureFlag, "?SECURE=12345678,1", "SECURE,0\n\rDONE\n\r"},
  };
  // A new model for each case keeps one fault from leaking into the next. Whatever the reply
  // claims, the stored password and the unsecured state must be unchanged afterwards, even for the
  // commands that ask to change them.
  for (const Case& c : cases) {
    InstrumentModel model(Options(Model::kQ3A));
    FaultSwitches f;
    f.password = c.fault;
    model.SetFaults(f);
    EXPECT_EQ(Ask(model, c.command), c.expected) << c.command;
    EXPECT_EQ(model.Password(), "12345678");
    EXPECT_FALSE(model.Secured());
  }
}
