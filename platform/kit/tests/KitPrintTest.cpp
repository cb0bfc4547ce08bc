#include <QImage>
#include <QPainter>
#include <QProcess>

#include "platform/kit/tests/KitTestSupport.h"
#include "platform/testsupport/TestSupport.h"

namespace {

class KitDrawTest : public KitTest {};

TEST_F(KitDrawTest, DrawsWithPaletteAndRegisteredColoursFontsAndClipping) {
  int blue = zafDisplay->ColorRequest(254, 0, 0, 200);
  EXPECT_EQ(zafDisplay->ColorRequest(1, 0, 0, 0), -1);
  int courier = zafDisplay->RegisterFont("courier", 8);
  EXPECT_TRUE(zafDisplay->FontOf(courier).fixedPitch());

  QImage image(100, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  zafDisplay->BindPainter(&p);
  int old = zafDisplay->SetForeground(ZAF_CLR_DARKGRAY);
  EXPECT_EQ(old, ZAF_CLR_BLACK);
  zafDisplay->Rectangle(10, 10, 50, 40, 1, false);
  zafDisplay->SetBackground(blue);
  zafDisplay->Fill(60, 10, 70, 20);
  zafDisplay->SetClip(0, 0, 79, 59);
  zafDisplay->SetForeground(ZAF_CLR_BLACK);
  zafDisplay->Line(0, 55, 99, 55);
  zafDisplay->ClearClip();
  zafDisplay->SetFont(courier);
  EXPECT_EQ(zafDisplay->TextWidth("WWW"), zafDisplay->TextWidth("iii"));  // fixed pitch
  zafDisplay->UnbindPainter();
  p.end();

  EXPECT_EQ(image.pixelColor(10, 10), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(image.pixelColor(50, 40), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(image.pixelColor(30, 25), QColor(Qt::white));  // not filled
  EXPECT_EQ(image.pixelColor(65, 15), QColor(0, 0, 200));
  EXPECT_EQ(image.pixelColor(70, 55), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(90, 55), QColor(Qt::white));  // clipped
  zafDisplay->FreeColor(blue);
  EXPECT_EQ(zafDisplay->ColorOf(blue), QColor(Qt::black));
}

TEST_F(KitDrawTest, PrintsTextToAPdfFile) {
  testsupport::TestDirs dirs;
  std::string pdf = dirs.Path("out.pdf");
  ZafPrinter printer;
  printer.SetOutputFile(pdf);
  ASSERT_TRUE(printer.PrintDialog(nullptr));  // no dialog for a file
  ASSERT_TRUE(printer.BeginJob("Rapport"));
  printer.SetFont(zafDisplay->RegisterFont("courier", 10));
  EXPECT_GT(printer.PageHeight(), printer.Resolution() * 8);
  printer.Text(printer.Resolution() / 2, printer.Resolution() / 2, "Niv\345 1   12.5000");
  printer.Rectangle(10, 10, 400, 400);
  ASSERT_TRUE(printer.NewPage());
  printer.Text(100, 100, "Sida 2");
  printer.EndJob();

  QProcess p;
  p.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains(QString::fromUtf8("Nivå 1   12.5000"))) << text.toStdString();
  EXPECT_TRUE(text.contains("Sida 2"));
  EXPECT_EQ(text.count('\f'), 2);  // two pages
}

}  // namespace
