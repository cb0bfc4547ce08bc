/*
 * Checks that the Modbus address can be read and set by text command, and that a refused or
 * unanswered setting leaves the old one in place. Replies come through Ask, while ModbusAddress()
 * shows what the model really holds, so a reply alone cannot pass for a change.
 */
#include <gtest/gtest.h>

#include "tools/instsim/instrument/InstrumentModel.h"
#include "tools/instsim/instrument/tests/SimTestSupport.h"

using namespace instsim;
using namespace simtest;

namespace {

class ModbusAddress : public SimTest {};

}  // namespace

TEST_F(ModbusAddress, ReadAndSetOnEveryMeter) {
  for (Model m : MeterModels()) {
    SCOPED_TRACE(ModelName(m));
    InstrumentOptions o = Options(m);
    o.secured = true;  // the address is served without the password
    InstrumentModel model(o);
    EXPECT_EQ(Ask(model, "?MADDR"), "MADDR=001\n\rDONE\n\r");
    EXPECT_EQ(Ask(model, "?MADDRSET=247"), "MADDR=247\n\rDONE\n\r");
    EXPECT_EQ(model.ModbusAddress(), 247);
    EXPECT_EQ(Ask(model, "?MADDR"), "MADDR=247\n\rDONE\n\r");
  }
}

TEST_F(ModbusAddress, RefusesAddressesOutOfRange) {
  // Starts from 5 rather than the initial 1, so a refusal that reset the address would show. The
  // refused values are above 247, not three digits long, empty, or contain a sign or letter.
  InstrumentModel model(Options(Model::kQ6A));
  ASSERT_EQ(Ask(model, "?MADDRSET=005"), "MADDR=005\n\rDONE\n\r");
  for (const char* bad :
       {"?MADDRSET=248", "?MADDRSET=5", "?MADDRSET=0005", "?MADDRSET=", "?MADDRSET=1x2", "?MADDRSET=-01"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Ask(model, bad), "INVALID\n\rDONE\n\r");
    EXPECT_EQ(model.ModbusAddress(), 5);
  }
  EXPECT_EQ(Ask(model, "?MADDRSET=000"), "MADDR=000\n\rDONE\n\r");
}

TEST_F(ModbusAddress, TransferUnitsAndFaults) {
  InstrumentModel unit(Options(Model::kPdxII));
  EXPECT_EQ(Ask(unit, "?MADDR"), "INVALID\n\rDONE\n\r");

  InstrumentModel meter(Options(Model::kQ3A));
  FaultSwitches silent;
  silent.reply = ReplyFault::kSilent;
  meter.SetFaults(silent);
  // A silent meter must not act on the command either: the address stays 1, not 10.
  EXPECT_TRUE(meter.HandleLine("?MADDRSET=010\n\r").steps.empty());
  EXPECT_EQ(meter.ModbusAddress(), 1);
}
