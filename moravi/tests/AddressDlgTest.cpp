// The dialog against a simulated meter served on the far end of a pty pair that COM 1
// names. The meter listens at its own baud rate only: at any other it hears noise and
// stays silent.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "moravi/AddressDlg.h"
#include "moravi/ntlcc/Ntlcc.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/instsim/instrument/InstrumentModel.h"
#include "tools/instsim/instrument/LineAssembler.h"

using namespace moravi;

namespace {

// QApplication keeps a reference to argc and uses argv for as long as it lives, so all of them are
// static. The first call builds the application and later fixtures get the same one, since Qt
// allows one per process.
QApplication& App() {
  static int argc = 1;
  static char name[] = "moravi_gui_test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// The lookup goes by object name and by type, so a widget renamed or given another class in the
// dialog fails here with the name that was asked for.
template <class T>
T* Child(QWidget& w, const char* name) {
  T* child = w.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Keeps both ends of the pty: a thread answers on the master, and the slave's path is what the
// dialog opens. The slave stays open here too, so the master sees no hangup when the dialog closes
// its own descriptor. mu_ guards model_ and heard_, which the thread and the test share.
class PtyMeter {
 public:
  explicit PtyMeter(speed_t baud) : baud_(baud), model_(instsim::InstrumentOptions{}) {
    // On failure path_ stays empty and no thread starts; the fixture's check of Path() reports it.
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    path_ = ::ttyname(slave_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~PtyMeter() {
    // The order matters: the thread must have ended before its descriptor is closed. Serve() looks
    // at stop_ at least every 10 ms on a quiet line, so the join is short.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  const std::string& Path() const { return path_; }
  // Every line heard, with the rate the port was set to when it came.
  std::vector<std::string> Heard() {
    std::lock_guard<std::mutex> lock(mu_);
    return heard_;
  }
  int Address() {
    std::lock_guard<std::mutex> lock(mu_);
    return model_.ModbusAddress();
  }

 private:
  void Serve() {
    instsim::LineAssembler lines;
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
      char buf[256];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      // The master reports the line settings that the far end made.
      termios t{};
      ::tcgetattr(master_, &t);
      const speed_t rate = ::cfgetospeed(&t);
      for (const std::string& line : lines.Feed(std::string_view(buf, static_cast<size_t>(n)))) {
        std::string reply;
        {
          std::lock_guard<std::mutex> lock(mu_);
          // A pty carries bytes intact at any speed, so a wrong rate has to be acted out: the line
          // is logged as noise and the reply stays empty.
          heard_.push_back(line + (rate == baud_ ? "" : " (noise)"));
          if (rate == baud_) reply = model_.HandleLine(line).Text();
        }
        // The reply is written after the lock is released, so a write that blocks cannot hold up
        // Heard() or Address().
        if (!reply.empty()) {
          EXPECT_EQ(::write(master_, reply.data(), reply.size()), ssize_t(reply.size()));
        }
      }
    }
  }

  speed_t baud_;
  int master_ = -1, slave_ = -1;
  std::string path_;
  std::mutex mu_;
  instsim::InstrumentModel model_;
  std::vector<std::string> heard_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Shown {
  MessageKind kind;
  std::string caption, text;
  bool waitCursor;
};

class AddressDialog : public ::testing::Test {
 protected:
  AddressDialog() : meter_(B9600) {
    App();
    EXPECT_FALSE(meter_.Path().empty());
    EXPECT_TRUE(platform::SettingsStore::WriteString("Ports", "COM1", meter_.Path()));
    dialog_ = std::make_unique<AddressDlg>();
    // The cursor is noted at the moment of the message, because a test cannot see that state once
    // click() has returned.
    dialog_->showMessage = [this](MessageKind kind, const std::string& caption, const std::string& text) {
      shown_.push_back({kind, caption, text, QApplication::overrideCursor() != nullptr});
    };
    dialog_->show();
    ports_ = Child<QComboBox>(*dialog_, "portList");
    bauds_ = Child<QComboBox>(*dialog_, "baudList");
    get_ = Child<QPushButton>(*dialog_, "getButton");
    set_ = Child<QPushButton>(*dialog_, "setButton");
    current_ = Child<QLineEdit>(*dialog_, "currentAddress");
    fresh_ = Child<QLineEdit>(*dialog_, "newAddress");
  }
  ~AddressDialog() override {
    dialog_->reject();
    // Checked before the dialog is destroyed, so it is reject() that must have closed the port and
    // not the destructor.
    EXPECT_EQ(ntlcc::IsPortOpen(1), 0);
    dialog_.reset();
  }

  testsupport::TestDirs dirs_;
  PtyMeter meter_;
  std::unique_ptr<AddressDlg> dialog_;
  std::vector<Shown> shown_;
  // The dialog owns these widgets, so the pointers end with dialog_.
  QComboBox *ports_ = nullptr, *bauds_ = nullptr;
  QPushButton *get_ = nullptr, *set_ = nullptr;
  QLineEdit *current_ = nullptr, *fresh_ = nullptr;
};

}  // namespace

TEST_F(AddressDialog, GetAndSetAfterABaudChange) {
  EXPECT_EQ(dialog_->windowTitle(), "Moravi");
  EXPECT_EQ(ports_->currentText(), "COM 1");
  EXPECT_EQ(bauds_->currentText(), "19,200");
  EXPECT_EQ(current_->text(), "Unknown");
  EXPECT_TRUE(fresh_->text().isEmpty());

  // At 19200 the meter hears noise: the read waits out its second and reports it.
  get_->click();
  EXPECT_EQ(current_->text(), "Unknown");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].kind, MessageKind::kWarning);
  EXPECT_EQ(shown_[0].caption, "Comunications Error");
  EXPECT_EQ(shown_[0].text, NoResponseText());
  // The wait cursor is gone before this warning, whereas the open failure in PortChoice is
  // reported while it still shows.
  EXPECT_FALSE(shown_[0].waitCursor);
  // A read without an answer leaves the port open; the change of baud rate below closes it, and
  // the next click opens it at the new rate.
  EXPECT_EQ(ntlcc::IsPortOpen(1), 1);

  bauds_->setCurrentIndex(3);  // "  9,600"
  EXPECT_EQ(ntlcc::IsPortOpen(1), 0);
  get_->click();
  EXPECT_EQ(current_->text(), "001");

  fresh_->setText("5");
  set_->click();
  EXPECT_EQ(current_->text(), "005");
  EXPECT_EQ(meter_.Address(), 5);

  // 248 is one above the highest address. It is refused before anything is sent, so the list of
  // heard lines below has no trace of it.
  fresh_->setText("248");
  set_->click();
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1].caption, "Invalid Entry");
  EXPECT_EQ(current_->text(), "005");

  // An empty entry stands for address 1 and goes out as 001.
  fresh_->clear();
  set_->click();
  EXPECT_EQ(current_->text(), "001");
  EXPECT_EQ(meter_.Heard(), (std::vector<std::string>{"?MADDR (noise)", "?MADDR", "?MADDRSET=005", "?MADDRSET=001"}));
  EXPECT_EQ(shown_.size(), 2u);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AddressDialog, PortChoice) {
  bauds_->setCurrentIndex(3);
  // Position 0 gives port 0, which no device stands for, hence -ENODEV in the text.
  ports_->setCurrentIndex(0);  // the empty item
  get_->click();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].kind, MessageKind::kError);
  EXPECT_EQ(shown_[0].caption, "Communications Error");
  EXPECT_EQ(shown_[0].text, "Error Opening COM Port" + std::to_string(-ENODEV));
  EXPECT_TRUE(shown_[0].waitCursor);
  EXPECT_EQ(current_->text(), "Unknown");

  ports_->setCurrentIndex(1);
  get_->click();
  EXPECT_EQ(current_->text(), "001");
  // Another port closes the open one.
  ports_->setCurrentIndex(2);
  EXPECT_EQ(ntlcc::IsPortOpen(1), 0);
  // Picking COM 2 raises no message of its own, so the count stays at one.
  EXPECT_EQ(shown_.size(), 1u);
}
