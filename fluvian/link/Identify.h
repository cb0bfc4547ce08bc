#pragma once
// Who is at the other end of the current link: the flow meter or sampler model, or a
// data transfer unit. These only read; nothing changes on the instrument.
#include <string>

#include "fluvian/shell/InstrumentModels.h"

// 0 recognised, 1 no current link, the command's code, 39 no model field, 63 not
// recognised after every attempt.
int IdentifyLogger(LoggerType& type);
// The model that a "?WHO" or "?FAWHO" model field names (as IdentifyLogger reads it);
// false when it names none.
bool ModelOfWhoField(const std::string& field, LoggerType& type);
// 0 a PDX-I (PDX-II) answered, 1 no current link, 2 the command failed, 3 another unit.
int IdentifyPdxI();
int IdentifyPdxII();
