/*
 * Keeps registry-like keys and typed values in an INI file through QSettings. Each read or write
 * opens the store anew, and a write syncs before it returns, so no state is held between calls and
 * a failed write is reported to its caller. The text's form alone decides whether ReadDword or
 * ReadString answers. When the store cannot be opened, the `return {}` lines give false, an empty
 * optional or an empty list.
 */
#include "platform/system/Settings.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <memory>

#include "platform/system/Files.h"

namespace platform {
namespace {

// The marker value that makes an otherwise empty key exist ("@" is the key's default
// value in the registry's own export format).
constexpr const char* kKeyMarker = "@";

// QSettings separates groups with '/', so `Software\Zelk\` becomes "Software/Zelk"; trailing
// separators go because ValueKey adds its own.
QString GroupOf(const std::string& key) {
  QString g = QString::fromStdString(key);
  g.replace('\\', '/');
  while (g.endsWith('/')) g.chop(1);
  return g;
}

QString ValueKey(const std::string& key, const std::string& name) {
  return GroupOf(key) + '/' + QString::fromStdString(name);
}

// Needs the prefix and no more than eight hex digits: "dword:0000000a" gives 10, while a bare
// "dword:" gives nothing. ReadString uses the same test to refuse DWORDs.
std::optional<uint32_t> ParseDword(const QString& text) {
  if (!text.startsWith("dword:")) return std::nullopt;
  QString hex = text.mid(6);
  if (hex.isEmpty() || hex.size() > 8) return std::nullopt;
  bool ok = false;
  uint value = hex.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return uint32_t(value);
}

// The store's file, or null when what lies at its path is not a regular file (QSettings
// would wait on a FIFO for good): reads then find nothing and writes fail.
std::unique_ptr<QSettings> OpenStore() {
  const FilePath path = SettingsStore::FilePath();
  if (!RegularFileOrMissing(path)) return nullptr;
  return std::make_unique<QSettings>(QString::fromStdString(path.Utf8()), QSettings::IniFormat);
}

// Without the sync a write error would show only after the caller had been told of success.
bool Synced(QSettings& s) {
  s.sync();
  return s.status() == QSettings::NoError;
}

}  // namespace

// The return type is qualified because inside the class FilePath names this method. SecretKeyPath
// takes its directory from here, so moving the store moves the key file too.
platform::FilePath SettingsStore::FilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return platform::FilePath(base + "/Zelk/registry.ini");
}

bool SettingsStore::Usable(std::string* reason) { return RegularFileOrMissing(FilePath(), reason); }

bool SettingsStore::KeyExists(const std::string& key) {
  auto store = OpenStore();
  if (!store) return {};
  QSettings& s = *store;
  s.beginGroup(GroupOf(key));
  // A key exists through a value or a sub-key, so one holding nothing needs CreateKey's marker.
  return !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
}

bool SettingsStore::CreateKey(const std::string& key) {
  if (KeyExists(key)) return true;
  auto store = OpenStore();
  if (!store) return {};
  QSettings& s = *store;
  s.setValue(GroupOf(key) + '/' + kKeyMarker, QString());
  return Synced(s);
}

bool SettingsStore::DeleteKey(const std::string& key) {
  auto store = OpenStore();
  if (!store) return {};
  QSettings& s = *store;
  // Takes the key's values, marker and sub-keys with it.
  s.remove(GroupOf(key));
  return Synced(s);
}

std::optional<uint32_t> SettingsStore::ReadDword(const std::string& key, const std::string& name) {
  auto store = OpenStore();
  if (!store) return {};
  QSettings& s = *store;
  QVariant v = s.value(ValueKey(key, name));
  if (!v.isValid()) return std::nullopt;
  return ParseDword(v.toString());
}

std::optional<std::string> SettingsStore::ReadString(const std::string& key, const std::string& name) {
  auto store = OpenStore();
  if (!store) return {};
  QSettings& s = *store;
  QVariant v = s.value(ValueKey(key, name));
  if (!v.isValid()) return std::nullopt;
  // QSettings reads unquoted commas in an INI value as a list; one of several entries would
  // convert to an empty string and look like a stored one.
  if (v.typeId() == QMetaType::QStringList) return std::nullopt;
  QString text = v.toString();
  if (ParseDword(text)) return std::nullopt;
  return text.toStdString();
}

bool SettingsStore::WriteDword(const std::string& key, const std::string& name, uint32_t value) {
  auto store = OpenStore();
  if (!store) return {};
  QSettings& s = *store;
  // Zero-padded to the eight digits that ParseDword accepts at most: 255 becomes "dword:000000ff".
  s.setValue(ValueKey(key, name), QString("dword:%1").arg(value, 8, 16, QChar('0')));
  return Synced(s);
}

bool SettingsStore::WriteString(const std::string& key, const std::string& name, const std::string& value) {
  auto store = OpenStore();
  if (!store) return {};
  QSettings& s = *store;
  s.setValue(ValueKey(key, name), QString::fromStdString(value));
  return Synced(s);
}

bool SettingsStore::DeleteValue(const std::string& key, const std::string& name) {
  auto store = OpenStore();
  if (!store) return {};
  QSettings& s = *store;
  s.remove(ValueKey(key, name));
  return Synced(s);
}

std::vector<std::string> SettingsStore::ValueNames(const std::string& key) {
  auto store = OpenStore();
  if (!store) return {};
  QSettings& s = *store;
  s.beginGroup(GroupOf(key));
  std::vector<std::string> names;
  // Leaves out the marker, so a key made by CreateKey alone lists no values.
  for (const QString& k : s.childKeys())
    if (k != kKeyMarker) names.push_back(k.toStdString());
  return names;
}

std::vector<std::string> SettingsStore::SubKeys(const std::string& key) {
  auto store = OpenStore();
  if (!store) return {};
  QSettings& s = *store;
  s.beginGroup(GroupOf(key));
  std::vector<std::string> names;
  for (const QString& g : s.childGroups()) names.push_back(g.toStdString());
  return names;
}

}  // namespace platform
