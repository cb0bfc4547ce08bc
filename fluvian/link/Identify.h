#pragma once
// Who is at the other end of the current link: the flow meter or sampler model, or a
// data transfer unit. These only read; nothing changes on the instrument.

// The instrument model index used by the consoles, the download and the program windows.
using LoggerType = int;
enum LoggerModel : int {
  LOGGER_Q1A = 0,
  LOGGER_Q1D = 1,
  LOGGER_Q2A = 2,
  LOGGER_Q2B = 3,
  LOGGER_Q3A = 4,
  LOGGER_Q4A = 5,
  LOGGER_Q5A = 6,
  LOGGER_Q6A = 7,
  LOGGER_Q7A = 8,  // offline programs only; no instrument reports it
  LOGGER_Q9A = 9,
};

// 0 recognised, 1 no current link, the command's code, 39 no model field, 63 not
// recognised after every attempt.
int IdentifyLogger(LoggerType& type);
// 0 a PDX-I (PDX-II) answered, 1 no current link, 2 the command failed, 3 another unit.
int IdentifyPdxI();
int IdentifyPdxII();
