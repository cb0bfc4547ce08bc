#pragma once
// Template files: one packed program in a file of exactly 2048 bytes (the program at
// offset 0, zero bytes after it), named with the extension of its model (".Q1A" for
// model 0 up to ".Q7A" for model 8). The file dialogs belong to the program windows;
// these functions do everything after the user has chosen a name.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fluvian/programming/ProgramImage.h"
#include "platform/system/PathText.h"

constexpr int kTemplateFileSize = kTemplateAreaSize;

// Titles of the save and open dialogs (language slots).

// The model's extension (".Q6A"); "" for a code without template files.
std::string TemplateExtension(int modelCode);
// The dialog filter: pattern "*.Q1A" and description "Template files (*.Q1A)".
std::string TemplatePattern(int modelCode);
std::string TemplateFilterDescription(int modelCode);
// The path a chosen save name is written to: the model's extension is appended unless
// the name already ends with it (in any case).
platform::FilePath TemplateSavePath(const platform::FilePath& chosen, int modelCode);

// The file's bytes: the image packed in its own revision, then zeros. 0 or Pack's code.
int TemplateFileBytes(const ProgramImage& image, std::array<uint8_t, kTemplateFileSize>& out);
// Replaces the file atomically; 0, or 16 when it cannot be written (the old file stays).
int WriteTemplateFile(const ProgramImage& image, const platform::FilePath& path, std::string* reason = nullptr);

// Reads a template's bytes into the image. The image's revision and loaded flag stay, so
// it keeps packing in its own revision; a revision-1 template leaves the revision-2
// fields as they were. Refused with 31 (the image untouched) unless the bytes are exactly
// 2048, the header holds the lengths of revision 1 or 2, and the site location holds no
// control characters. `reason` (when given) gets what is wrong.
int ParseTemplate(std::string_view bytes, ProgramImage& image, std::string* reason = nullptr);
// 16 when the file cannot be opened for update (a read-only file included), else as
// ParseTemplate; `reason` gets the system's reason or what is wrong with the bytes.
int ReadTemplateFile(const platform::FilePath& path, ProgramImage& image, std::string* reason = nullptr);

// What the program windows do once a name is chosen: write or read the file and show
// the outcome ("Data sparad till fil" / "Schablon-mall inläst", or the error with the
// file and the reason). Return the result code.
int SaveTemplateAs(const ProgramImage& image, int modelCode, const platform::FilePath& chosen);
int LoadTemplateFrom(ProgramImage& image, const platform::FilePath& path);
