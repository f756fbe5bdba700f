// SPDX-License-Identifier: GPL-3.0-or-later
// Resident memory while a user types and calculates: each cycle types a new line length, load
// and power factor as a user would (click, Ctrl+A, Delete, the digits) and presses the calculate
// button. Prints "<which> <cycles> <resident kB>" after 100 cycles and after the given count.
//   typing_memory form [cycles]   the real window
//   typing_memory bare [cycles]   three plain QLineEdits typed the same way, for comparison
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QTest>

#include "platform/application.h"
#include "platform/qt/form.h"
#include "ui/zidazar.h"

namespace {

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void Type(QWidget* field, const QString& text) {
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, text);
}

}  // namespace

int main(int argc, char** argv) {
  vd::platform::SetArithmeticMode();
  vd::platform::TApplication app(argc, argv);
  app.SetTitle("电压降计算");
  const bool form = argc < 2 || std::strcmp(argv[1], "bare") != 0;
  const int cycles = argc > 2 ? std::atoi(argv[2]) : 10000;

  TForm1 window;
  QWidget bare;
  std::vector<QWidget*> fields;
  QWidget* button = nullptr;
  if (form) {
    using vd::platform::Native;
    Native(window).show();
    Native(window.ComboBox1)->setCurrentIndex(0);
    Native(window.ComboBox2)->setCurrentIndex(1);
    fields = {Native(window.Edit6), Native(window.Edit7), Native(window.Edit1)};
    button = Native(window.Button1);
  } else {
    for (int i = 0; i < 3; ++i) fields.push_back(new QLineEdit(&bare));
    bare.show();
  }
  QCoreApplication::processEvents();

  for (int cycle = 1; cycle <= cycles; ++cycle) {
    Type(fields[0], QString::number(100 + cycle % 900));
    Type(fields[1], QString::number(1000 + cycle % 9000));
    Type(fields[2], cycle % 2 ? QStringLiteral("0.44") : QStringLiteral("0.5"));
    if (button) QTest::mouseClick(button, Qt::LeftButton);
    if (cycle == 100 || cycle == cycles) {
      QCoreApplication::processEvents();
      std::printf("%s %d %ld\n", form ? "form" : "bare", cycle, ResidentKilobytes());
    }
  }
  return 0;
}
