#pragma once
// Moravi's logic without its window: the port and baud lists, the serial settings, the
// address text checks and the get and set exchanges over the serial library. The dialog
// forwards its controls here and shows what the tool hands its AddressUi.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moravi {

// The serial settings record, in its order.
struct PortSettings {
  int32_t parity = 1;  // the library's code for no parity
  int32_t dataBits = 8;
  int32_t stopBits = 1;
  int32_t baud = 19200;
  int32_t port = 1;
  int32_t inputSize = 2048;
  int32_t outputSize = 1024;
  int32_t replyTime = 15;  // tenths of a second a reply may take; 10 for every read
};

inline constexpr const char* kGetCommand = "?MADDR\n\r";
inline constexpr const char* kSetCommandPrefix = "?MADDRSET=";
inline constexpr const char* kLineEnd = "\n\r";
inline constexpr const char* kReplyEnd = "\n\rDONE\n\r";
inline constexpr const char* kSettingsText = "19200,N,8,1";
inline constexpr int kReplyBytes = 17;  // "MADDR=nnn" LF CR "DONE" LF CR

// The list items in the order the sorted lists show them; the list index of an item is
// its position here.
const std::vector<std::string>& PortItems();  // "", "COM 1" .. "COM 4"
const std::vector<std::string>& BaudItems();  // "  1,200" .. "19,200"
inline constexpr int kDefaultPortIndex = 1;
inline constexpr int kDefaultBaudIndex = 4;
// Port number of a port list index: the empty item gives 0, "COM n" gives n.
int PortOfIndex(int index);
int BaudOfIndex(int index);

// The new-address text as the three digits sent: padded on the left with zeros, empty
// giving "001". Nothing when the text is not one to three digits or the number passes 247.
std::optional<std::string> PadAddress(std::string_view text);
std::string SetCommand(const std::string& digits);

enum class ReplyKind { kNoResponse, kAddress, kWrongResponse };
struct Reply {
  ReplyKind kind = ReplyKind::kNoResponse;
  std::string address;  // kAddress: the three digits at offsets 6 to 8
};
Reply ParseReply(std::string_view reply);

// Texts of the messages.
inline constexpr const char* kCheckingText = "Checking";
inline constexpr const char* kUnknownText = "Unknown";
inline constexpr const char* kCommsCaption = "Communications Error";
inline constexpr const char* kReplyCaption = "Comunications Error";
inline constexpr const char* kInvalidCaption = "Invalid Entry";
inline constexpr const char* kInvalidText = "MODBUS Address Must be a integer\nnumber betweeen 0 and 247 !";
inline constexpr const char* kOpenFailedGet = "Error Opening COM Port";
inline constexpr const char* kOpenFailedSet = "Unable To Open COM Port";
std::string NoResponseText();
std::string WrongResponseText();

enum class MessageKind { kError, kWarning };

class AddressUi {
 public:
  virtual ~AddressUi() = default;
  // The wait cursor over the whole dialog while busy.
  virtual void SetBusy(bool busy) = 0;
  virtual void ShowCurrentAddress(const std::string& text) = 0;
  // Modal: returns when the user has confirmed it.
  virtual void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) = 0;
};

class AddressTool {
 public:
  explicit AddressTool(AddressUi& ui);
  ~AddressTool();  // closes the port
  AddressTool(const AddressTool&) = delete;
  AddressTool& operator=(const AddressTool&) = delete;

  // The dialog's first showing: COM 1 at 19200, current address "Unknown".
  void Start();
  void ChoosePort(int index);
  void ChooseBaud(int index);
  void GetAddress();
  void SetAddress(const std::string& newText);
  // The close box.
  void Close();

  int PortIndex() const { return portIndex_; }
  int BaudIndex() const { return baudIndex_; }
  const PortSettings& Settings() const { return settings_; }
  const std::string& CurrentAddress() const { return current_; }
  bool Busy() const { return busy_; }

 private:
  void SetBusy(bool busy);
  void ShowCurrent(const std::string& text);
  void CloseIfOpen();
  // The library's open result: > 0 success.
  int OpenIfClosed();
  std::string OpenFailureText(const char* text, int code, bool withCode) const;
  void Exchange(const std::string& command);

  AddressUi& ui_;
  PortSettings settings_;
  int portIndex_ = kDefaultPortIndex;
  int baudIndex_ = kDefaultBaudIndex;
  std::string current_ = kUnknownText;
  bool busy_ = false;
};

}  // namespace moravi
