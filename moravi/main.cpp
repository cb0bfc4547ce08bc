// Moravi: one dialog that reads and sets a flow meter's Modbus device address.
#include <QApplication>

#include "moravi/AddressDlg.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  moravi::AddressDlg dialog;
  dialog.exec();
  return 0;
}
