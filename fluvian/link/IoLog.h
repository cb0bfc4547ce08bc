#pragma once
// The I/O log: a plain-text trace of everything said to an instrument and heard back,
// written to "FluvianIOLogFile.txt" beside the program while "IO Log Enabled" is on.
// Every writer goes through one masking step, so an instrument password never reaches
// the file in the clear, whichever path carried it: the password commands and the
// password reply are masked by their form, and every password seen there (or registered
// with IoLogAddSecret) is masked wherever it shows up again - retries, echoes, raw
// bytes, transfer blocks.
#include <cstdint>
#include <string>

#include "platform/system/PathText.h"

// Opens the log beside the program as the "IO Log Enabled" setting says (a new file on
// the first open of a run when the setting is exactly 1, else appending).
void IoLogOpen();
// The same on a given path and setting value; false when the file cannot be opened
// (the log then stays off).
bool IoLogOpenFile(const platform::FilePath& path, uint32_t setting);
void IoLogClose();
bool IoLogIsOpen();
// Forgets that a log was opened in this run (the next open with setting 1 starts anew).
void IoLogResetRun();

void IoLogBeginCommand();
void IoLogText(const std::string& text);
void IoLogResult(const std::string& text, int resultCode);
void IoLogSent(const std::string& command);
void IoLogResponse(const std::string& reply);
void IoLogChar(uint8_t byte);
void IoLogCommandComplete(int resultCode);
void IoLogBlock(const uint8_t* bytes, int count);

// Printable form of a text for the log, at most size - 1 characters; a text longer than
// size gives "".
std::string IoLogEscape(const std::string& text, size_t size);

// Texts masked wherever they appear (the plain password of a session, for example).
void IoLogAddSecret(const std::string& secret);
void IoLogForgetSecrets();

// "FluvianIOLogFile.txt" in the given directory.
platform::FilePath IoLogPathIn(const platform::FilePath& directory);
